#!/usr/bin/env bash
# SIGINT makes the headless reader leave through its shutdown, as a window
# close would; a second request (here SIGTERM) ends it at once with exit
# code 130.
# Usage: signal_test.sh ZELTO_BINARY
set -uo pipefail
zelto=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch_run.sh"
scratch_with_issue "$(dirname "$zelto")/zelto#3.dat"
cd "$work"
printf 'wait 140\nkey Space\nwait 300\nshot menu.png\nwait 100000000\n' > input.script
start() {
  rm -f menu.png
  ZELTO_HOST=headless ZELTO_SCRIPT=input.script "$zelto" > console.txt 2>&1 &
  pid=$!
  wait_for_png menu.png 120 || { echo "the reader never reached the menu"; kill -9 $pid; exit 1; }
}
status=0
start
kill -INT $pid
wait $pid
code=$?
[ $code = 0 ] || { echo "one SIGINT: exit code $code"; status=1; }
grep -q "^Free PicBuf....$" console.txt || { echo "one SIGINT: no shutdown lines"; cat console.txt; status=1; }

# Both requests arrive together: the program is stopped while they are sent
# (two different signals, as one kind pending twice counts once).
start
kill -STOP $pid
kill -INT $pid
kill -TERM $pid
kill -CONT $pid
wait $pid
code=$?
[ $code = 130 ] || { echo "SIGINT and SIGTERM: exit code $code"; status=1; }
grep -q "Free" console.txt && { echo "SIGINT and SIGTERM: the shutdown ran"; status=1; }
exit $status
