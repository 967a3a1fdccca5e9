#!/usr/bin/env bash
# mkissue's bash completion: the commands first, then the options of the
# command given, files and folders where they go.
# Usage: completion_test.sh COMPLETION_FILE
set -uo pipefail
source "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir folder && : > file.dat
status=0
# completes EXPECTED WORD...: what the completion offers for the last word.
completes() {
  local expected=$1
  shift
  COMP_WORDS=(mkissue "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _mkissue
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
  [ "$got" = "$expected" ] || { echo "mkissue $*: offered '$got', expected '$expected'"; status=1; }
}
completes "--help --version build check export extract list text" ""
completes "check" ch
completes "export extract" ex
completes "--assets --help --key --output" build m.manifest --
completes "--raw" text file.dat 14 --r
completes "editorial" text file.dat ed
completes "folder" extract file.dat 4 -o ""
completes "file.dat folder" build m.manifest -o ""
completes "folder" build m.manifest --assets ""
completes "" frobnicate ""
exit $status
