#!/usr/bin/env bash
# Plays one end-to-end script against the headless reader and compares what
# it did with what is expected beside the script:
#   NAME.script   the input; header lines "# env: VAR=value ..." set the
#                 environment and "# data: demo|none|empty" what data file
#                 the working directory holds
#   NAME.out      the console output, followed by a line "[exit N]"
#   NAME.files    optional: files that must exist afterwards, one a line;
#                 a line "!name" names a file that must not exist
#   NAME.checks   optional: checks of dumps the script wrote, a line
#                 "FILE.dmp INDEX X1 Y1 X2 Y2 OP N" (OP =, > or <): the
#                 pixels of colour INDEX in the rectangle, compared with N;
#                 "FILE.dmp same|differs OTHER.dmp X1 Y1 X2 Y2": the
#                 rectangle is the same in both dumps, or not;
#                 "FILE.dmp vu BAR MIN MAX": a proper VU meter bar at a
#                 level MIN..MAX
# ZELTO_E2E_BACKEND names another host to play it on (realtime-test: the
# real-time hosts' hold and input rule on a virtual clock), which must give
# the same.
# Usage: run_e2e.sh ZELTO_BINARY DUMP_CHECK DEMO_DATA_FILE NAME.script
set -uo pipefail
zelto=$1
dump_check=$2
demo=$3
script=$4
dir=$(dirname "$script")
name=$(basename "$script" .script)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

data=$(sed -n 's/^# data: *//p' "$script" | head -n 1)
case "${data:-demo}" in
  demo)
    if [ ! -f "$demo" ]; then echo "the demo issue $demo has not been built"; exit 1; fi
    cp "$demo" "$work/zelto#3.dat" ;;
  empty) : > "$work/zelto#3.dat" ;;
  none) ;;
  *) echo "unknown data kind '$data'"; exit 1 ;;
esac
envs=()
while read -r line; do envs+=($line); done < <(sed -n 's/^# env: *//p' "$script")

cp "$script" "$work/input.script"
(cd "$work" && env "${envs[@]}" ZELTO_BACKEND="${ZELTO_E2E_BACKEND:-headless}" ZELTO_SCRIPT=input.script timeout -k 10 120 "$zelto" \
  > "$work/console.txt" 2> "$work/stderr.txt")
code=$?
echo "[exit $code]" >> "$work/console.txt"

status=0
if ! diff -u "$dir/$name.out" "$work/console.txt"; then
  echo "console output differs from $name.out"
  status=1
fi
if [ -s "$work/stderr.txt" ]; then
  echo "standard error was not empty:"
  cat "$work/stderr.txt"
  status=1
fi
if [ -f "$dir/$name.files" ]; then
  while read -r file; do
    [ -z "$file" ] && continue
    if [ "${file#!}" != "$file" ]; then
      [ -e "$work/${file#!}" ] && { echo "$name left ${file#!} behind"; status=1; }
    else
      [ -s "$work/$file" ] || { echo "$name did not leave $file"; status=1; }
    fi
  done < "$dir/$name.files"
fi
if [ -f "$dir/$name.checks" ]; then
  while read -r dump rest; do
    case "$dump" in ''|'#'*) continue ;; esac
    set -- $rest
    if [ "${1:-}" = same ] || [ "${1:-}" = differs ]; then
      "$dump_check" "$work/$dump" "$1" "$work/$2" $3 $4 $5 $6 || status=1
    else
      "$dump_check" "$work/$dump" "$@" || status=1
    fi
  done < "$dir/$name.checks"
fi
# Keep the shots of a run for a look: ZELTO_E2E_KEEP=DIR copies them there.
if [ -n "${ZELTO_E2E_KEEP:-}" ]; then
  mkdir -p "$ZELTO_E2E_KEEP/$name"
  cp "$work"/*.png "$work"/*.dmp "$ZELTO_E2E_KEEP/$name/" 2>/dev/null || true
fi
exit $status
