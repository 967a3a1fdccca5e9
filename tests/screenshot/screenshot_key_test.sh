#!/usr/bin/env bash
# Runs the reader in a real window on a virtual X server, lets the script
# take its own shot of the resting menu, then presses Ctrl+F5 twice with
# xdotool: two new PNGs must appear beside the file that was there, each
# the same picture as the program's own shot, and that file must be left.
# Usage: screenshot_key_test.sh ZELTO_BINARY
set -uo pipefail
zelto=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch_run.sh"
require_tools xvfb-run xdotool
scratch_with_issue "$(dirname "$zelto")/zelto#3.dat"
cd "$work"
echo "not a picture" > zelto0001.png
cat > input.script <<'SCRIPT'
wait 200
key Space
wait 200
move 620 20
wait 5
shot ready.png
wait 100000
SCRIPT
export ASAN_OPTIONS=detect_leaks=0
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  ZELTO_BACKEND=sdl ZELTO_SCRIPT=input.script ZELTO_MAX_FRAMES=4000 "$0" > console.txt 2> stderr.txt &
  pid=$!
  for i in $(seq 1 600); do [ -f ready.png ] && break; sleep 0.1; done
  sleep 0.5
  # Each press is followed by a wait for its shot, so that a busy machine
  # neither merges two presses nor closes the reader before the second.
  for shot in zelto0002.png zelto0003.png; do
    xdotool key ctrl+F5
    for i in $(seq 1 100); do [ -f $shot ] && break; sleep 0.1; done
  done
  kill -TERM $pid
  wait $pid
' "$zelto"
status=0
[ -f ready.png ] || { echo "the reader never reached the menu"; cat stderr.txt; exit 1; }
[ "$(cat zelto0001.png)" = "not a picture" ] || { echo "zelto0001.png was replaced"; status=1; }
for shot in zelto0002.png zelto0003.png; do
  if [ ! -f $shot ]; then echo "no $shot:"; cat stderr.txt; status=1; continue; fi
  cmp -s $shot ready.png || { echo "$shot differs from the program's own shot"; status=1; }
done
grep -q "screenshot zelto0002.png" stderr.txt || { echo "no word of the screenshot"; status=1; }
exit $status
