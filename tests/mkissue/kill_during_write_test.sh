#!/usr/bin/env bash
# mkissue ended by SIGINT, SIGTERM or SIGHUP while a temporary exists (the
# issue being written beside its name, a picture in the temporary folder
# during a check) removes it before it dies of the signal.
# Each run is stopped (SIGSTOP) the moment its temporary is seen, and is
# sent the signal only if the temporary is still there: the signal always
# comes during the write.
# Usage: kill_during_write_test.sh MKISSUE MANIFEST ASSETS ISSUE
set -uo pipefail
# Job control: a job started in the background keeps SIGINT as it is, where
# a shell without it would have it ignored.
set -m
mkissue=$1 manifest=$2 assets=$3 issue=$4
[ -f "$issue" ] || { echo "the demo issue $issue has not been built"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir out tmp
status=0
fail() { echo "$*"; status=1; }

# catch SIGNAL PATTERN COMMAND...: runs COMMAND until a run is caught with a
# temporary matching PATTERN, then ends it with SIGNAL; checks the exit and
# that nothing matching PATTERN is left.
catch() {
  local signal=$1 pattern=$2 attempt pid code
  shift 2
  for attempt in $(seq 1 200); do
    rm -rf out/* out/.mkissue-* tmp/*
    "$@" > /dev/null 2> stderr.txt &
    pid=$!
    until compgen -G "$pattern" > /dev/null || ! kill -0 $pid 2> /dev/null; do :; done
    if kill -STOP $pid 2> /dev/null && compgen -G "$pattern" > /dev/null; then
      kill -"$signal" $pid
      kill -CONT $pid
      # Under job control, wait may first report the stop (128 + SIGSTOP),
      # on a loaded machine more than once before the end is seen.
      wait $pid
      code=$?
      local reports=1
      while [ "$code" = $((128 + $(kill -l STOP))) ] && [ $reports -lt 20 ]; do
        kill -CONT $pid 2> /dev/null
        wait $pid
        code=$?
        reports=$((reports + 1))
      done
      [ "$code" = $((128 + $(kill -l "$signal"))) ] || { fail "$1 $signal: exit $code"; cat stderr.txt; }
      if compgen -G "$pattern" > /dev/null; then fail "$1 $signal left $(compgen -G "$pattern" | head -n 3)"; fi
      [ -z "$(ls -A tmp)" ] || fail "$1 $signal left in the temporary folder: $(ls -A tmp)"
      return
    fi
    kill -CONT $pid 2> /dev/null
    wait $pid
  done
  fail "$1 $signal: never caught with a temporary (200 runs)"
}

for signal in INT TERM HUP; do
  catch $signal 'out/.mkissue-*' "$mkissue" build "$manifest" --assets "$assets" -o out/issue.dat
  catch $signal 'tmp/mkissue-*' env TMPDIR="$work/tmp" "$mkissue" check "$issue"
done
exit $status
