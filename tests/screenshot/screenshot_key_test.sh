#!/usr/bin/env bash
# Runs the reader in a real window on a virtual X server, lets the script
# take its own shot of the resting menu, then presses Ctrl+F5 twice with
# xdotool: two new PNGs must appear beside the file that was there, each
# the same picture as the program's own shot, and that file must be left.
# Usage: screenshot_key_test.sh ZELTO_BINARY
set -uo pipefail
zelto=$1
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../support/scratch_run.sh"
source "$here/../support/x_server.sh"
scratch_with_issue "$(dirname "$zelto")/zelto#3.dat"
cd "$work" || { echo "cannot enter the work directory"; exit 1; }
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
start_x_server 1024x768
# The X pointer starts in the middle of the screen, where the window opens:
# its first motion event there would move the program's pointer between two
# screenshots. It waits in the corner, outside the window, instead.
xdotool mousemove 1023 767
export ASAN_OPTIONS=detect_leaks=0
ZELTO_HOST=sdl ZELTO_SCRIPT=input.script ZELTO_MAX_FRAMES=4000 "$zelto" > console.txt 2> stderr.txt &
pid=$!
on_exit "kill $pid 2> /dev/null"
wait_for_png ready.png 120 || { echo "the reader never reached the menu"; cat stderr.txt; exit 1; }
wait_for_reader_window || exit 1
# Each press is followed by a wait for its whole shot, so that a busy
# machine neither merges two presses nor closes the reader before the
# second, and no shot is compared half written.
for shot in zelto0002.png zelto0003.png; do
  xdotool key ctrl+F5
  wait_for_png $shot 60
done
kill -TERM $pid
wait $pid
status=0
[ "$(cat zelto0001.png)" = "not a picture" ] || { echo "zelto0001.png was replaced"; status=1; }
for shot in zelto0002.png zelto0003.png; do
  if [ ! -f $shot ]; then echo "no $shot:"; cat stderr.txt; status=1; continue; fi
  cmp -s $shot ready.png || { echo "$shot differs from the program's own shot"; status=1; }
done
grep -qF "screenshot $(pwd -P)/zelto0002.png" stderr.txt || { echo "no word of the screenshot"; status=1; }
exit $status
