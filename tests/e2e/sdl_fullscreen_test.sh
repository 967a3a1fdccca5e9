#!/usr/bin/env bash
# Alt+Enter in the real SDL window on a virtual X server without a window
# manager: after each of four switches (full screen, back, again, back) the
# X screen must show the whole 4:3 picture, full screen over the display and
# in the window at its old place and size, and a move of the X pointer must
# put the reader's pointer under it.
#
# Then the window settings: ZELTO_FULLSCREEN=1 with ZELTO_INTEGER_SCALE=1
# starts over the whole 1600x1000 display with the 640x480 picture at
# exactly 2x in its centre (not the 4:3 fit's 2.08x), and the pointer maps
# onto it; ZELTO_WINDOW_SCALE=1 opens a 640x480 window the picture fills.
# Usage: sdl_fullscreen_test.sh ZELTO_BINARY XWD_PICTURE_CHECK
set -uo pipefail
zelto=$1
check=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch_run.sh"
require_tools xvfb-run xdotool xwininfo xwd
scratch_with_issue "$(dirname "$zelto")/zelto#3.dat"
cat > "$work/input.script" <<'SCRIPT'
wait 200
key Space
wait 200
move 100 150
wait 5
shot ready.png
wait 100000
SCRIPT
cd "$work"
export ASAN_OPTIONS=detect_leaks=0  # the X libraries' allocations, not the reader's
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  check=$1
  ZELTO_BACKEND=sdl ZELTO_SCRIPT=input.script ZELTO_MAX_FRAMES=20000 "$0" > console.txt 2> stderr.txt &
  pid=$!
  for i in $(seq 1 600); do [ -f ready.png ] && break; sleep 0.1; done
  [ -f ready.png ] || { echo "the reader never reached the menu"; kill $pid; exit 1; }
  sleep 0.5
  window=$(xdotool search --name "^zelto$" | head -n 1)
  geometry() { xwininfo -id "$window" | sed -n "s/.*$1: *//p"; }
  status=0
  for switch in 1 2 3 4; do
    xdotool windowfocus --sync "$window" key alt+Return
    sleep 1
    x=$(geometry "Absolute upper-left X"); y=$(geometry "Absolute upper-left Y")
    w=$(geometry Width); h=$(geometry Height)
    # The 4:3 picture fills the window when the window is 4:3.
    if [ $((switch % 2)) = 1 ]; then expected="0 0 1024 768"; else expected="32 24 960 720"; fi
    [ "$x $y $w $h" = "$expected" ] || { echo "switch $switch: window at $x $y $w $h, expected $expected"; status=1; }
    # The X pointer onto screen pixel (100 + 10 * switch, 200), clear of the menu items.
    sx=$((100 + 10 * switch)); sy=200
    xdotool mousemove $((x + (2 * sx + 1) * w / 1280)) $((y + (2 * sy + 1) * h / 960))
    sleep 0.5
    xwd -root -silent > switch$switch.xwd
    echo -n "switch $switch: "
    "$check" switch$switch.xwd ready.png $x $y $w $h 100 150 $sx $sy || status=1
  done
  kill -TERM $pid
  wait $pid
  echo $? > exit.txt
  exit $status
' "$zelto" "$check"
status=$?
if [ "$(cat exit.txt 2> /dev/null)" != 0 ]; then echo "exit code $(cat exit.txt 2> /dev/null)"; cat stderr.txt; status=1; fi

# Runs the reader with the settings in $1 on a screen of $2; expects the
# window at $3 and the picture at $4 (x y w h each).
run() {
  rm -f ready.png
  xvfb-run -a -s "-screen 0 $2x24" bash -c '
    settings=$1 check=$2 window_expected=$3 picture=$4 zelto=$5
    env $settings ZELTO_BACKEND=sdl ZELTO_SCRIPT=input.script ZELTO_MAX_FRAMES=20000 "$zelto" > console.txt 2> stderr.txt &
    pid=$!
    for i in $(seq 1 600); do [ -f ready.png ] && break; sleep 0.1; done
    [ -f ready.png ] || { echo "$settings: the reader never reached the menu"; kill $pid; exit 1; }
    sleep 1
    window=$(xdotool search --name "^zelto$" | head -n 1)
    geometry() { xwininfo -id "$window" | sed -n "s/.*$1: *//p"; }
    status=0
    found="$(geometry "Absolute upper-left X") $(geometry "Absolute upper-left Y") $(geometry Width) $(geometry Height)"
    [ "$found" = "$window_expected" ] || { echo "$settings: window at $found, expected $window_expected"; status=1; }
    set -- $picture
    xdotool mousemove $(($1 + 221 * $3 / 1280)) $(($2 + 401 * $4 / 960))
    sleep 0.5
    xwd -root -silent > root.xwd
    echo -n "$settings: "
    "$check" root.xwd ready.png $1 $2 $3 $4 100 150 110 200 || status=1
    kill -TERM $pid
    wait $pid
      ' bash "$1" "$check" "$3" "$4" "$zelto"
}

run "ZELTO_FULLSCREEN=1 ZELTO_INTEGER_SCALE=1" 1600x1000 "0 0 1600 1000" "160 20 1280 960" || status=1
run "ZELTO_WINDOW_SCALE=1" 1024x768 "192 144 640 480" "192 144 640 480" || status=1
exit $status
