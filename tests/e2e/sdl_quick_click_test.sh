#!/usr/bin/env bash
# A click whose press and release reach the window in one batch of events
# (a touchpad's tap; xdotool's click) opens what it clicks: the reader, held
# at rest in the main menu with a label lit, must read the press before the
# release. The script only dumps the display every 10 frames, for the test
# to see where the reader is; every step waits for what it needs.
# Usage: sdl_quick_click_test.sh ZELTO_BINARY DUMP_CHECK
set -uo pipefail
zelto=$1
dump_check=$2
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../support/scratch_run.sh"
source "$here/../support/x_server.sh"
scratch_with_issue "$(dirname "$zelto")/zelto#3.dat"
cd "$work" || { echo "cannot enter the work directory"; exit 1; }
export ASAN_OPTIONS=detect_leaks=0
for ((f = 10; f <= 4000; f += 10)); do printf 'wait 10\ndump live-%04d.dmp\n' $f; done > live.script
start_x_server 1024x768 -ardelay 1000000
ZELTO_HOST=sdl ZELTO_SCRIPT=live.script ZELTO_MAX_FRAMES=4000 ZELTO_SOUND=none "$zelto" > live.txt 2>&1 &
pid=$!
on_exit "kill $pid 2> /dev/null"

# "other stuff" lit in the menu; the list's page counter "(01)/(01)".
label_lit() { local dump; dump=$(newest_whole_dump) && "$dump_check" "$dump" 251 210 275 435 300 '>' 300 > /dev/null; }
list_shown() { local dump; dump=$(newest_whole_dump) && "$dump_check" "$dump" 255 300 348 372 362 '>' 20 > /dev/null; }
left() { ! kill -0 $pid 2> /dev/null; }

status=0
# The window is 640x480 in the middle of a 1024x768 screen: screen pixel
# (300, 285) of the reader lies at (192 + 300, 144 + 285).
if wait_for_reader_window && wait_until 120 newest_whole_dump > /dev/null; then
  xdotool mousemove 900 700 key space
  xdotool mousemove 492 429
  if wait_until 120 label_lit; then
    xdotool click 1
    wait_until 60 list_shown || { echo "the quick click did not open the list"; status=1; }
  else
    echo "the label was never lit"
    status=1
  fi
  xdotool keydown Escape
  wait_until 60 left
  xdotool keyup Escape
else
  echo "the reader's logo never came"
  status=1
fi
wait $pid
code=$?
[ $code = 0 ] || { echo "the reader failed (exit code $code):"; cat live.txt; status=1; }
exit $status
