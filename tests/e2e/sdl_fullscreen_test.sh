#!/usr/bin/env bash
# Alt+Enter in the real SDL window on a virtual X server without a window
# manager: after each of four switches (full screen, back, again, back) the
# X screen must show the whole 4:3 picture, full screen over the display and
# in the window at its old place and size, and a move of the X pointer must
# put the reader's pointer under it.
#
# Then the same round trips under a window manager (openbox): the window
# covers the screen and comes back to the very place and size it had, its
# frame and title bar around it as before.
#
# Then the window settings: ZELTO_FULLSCREEN=1 with ZELTO_INTEGER_SCALE=1
# starts over the whole 1600x1000 display with the 640x480 picture at
# exactly 2x in its centre (not the 4:3 fit's 2.08x), and the pointer maps
# onto it; ZELTO_WINDOW_SCALE=1 opens a 640x480 window the picture fills.
#
# Each step waits for what it needs to see: the reader's own shot of the
# resting menu before the first input, the window's geometry settled after
# a switch, and the pointer on the X screen after a move (the picture check
# passing), each with a timeout only for a machine that has hung.
# Usage: sdl_fullscreen_test.sh ZELTO_BINARY XWD_PICTURE_CHECK
set -uo pipefail
zelto=$1
check=$2
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../support/scratch_run.sh"
source "$here/../support/x_server.sh"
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
cd "$work" || { echo "cannot enter the work directory"; exit 1; }
export ASAN_OPTIONS=detect_leaks=0  # the X libraries' allocations, not the reader's
status=0

# launch SCREEN [SETTING...]: the reader with the settings on an X server of
# its own of that size, resting in the menu with its window settled
# ($window, $geometry); with window_manager=openbox, under openbox.
launch() {
  start_x_server "$1"
  shift
  if [ "${window_manager:-}" = openbox ]; then
    require_tools openbox xprop
    openbox > /dev/null 2>&1 &
    on_exit "kill $! 2> /dev/null"
    wait_until 60 wm_runs || { echo "openbox never took the screen"; return 1; }
  fi
  rm -f ready.png
  env "$@" ZELTO_HOST=sdl ZELTO_SCRIPT=input.script ZELTO_MAX_FRAMES=20000 "$zelto" > console.txt 2> stderr.txt &
  pid=$!
  on_exit "kill $pid 2> /dev/null"
  wait_for_png ready.png 120 || { echo "$*: the reader never reached the menu"; cat stderr.txt; return 1; }
  wait_for_reader_window
}

# finish: a close request; the reader must leave cleanly.
finish() {
  kill -TERM $pid
  wait $pid
  local code=$?
  stop_x_server
  [ $code = 0 ] || { echo "exit code $code"; cat stderr.txt; status=1; }
}

# pointer_at NAME X Y W H SX SY: the X pointer onto screen pixel (SX, SY) of
# the picture at (X, Y, W, H); waits until the X screen shows the whole
# picture there with the reader's pointer under the X pointer.
pointer_at() {
  local name=$1 x=$2 y=$3 w=$4 h=$5 sx=$6 sy=$7
  xdotool mousemove $((x + (2 * sx + 1) * w / 1280)) $((y + (2 * sy + 1) * h / 960))
  shows() { xwd -root -silent > "$name.xwd" && "$check" "$name.xwd" ready.png "$@" > "$name.txt"; }
  wait_until 60 shows $x $y $w $h 100 150 $sx $sy
  local result=$?
  echo -n "$name: "
  cat "$name.txt"
  return $result
}

# round_trips NAME WINDOWED: four Alt+Enter switches (full screen, back,
# again, back); after each the window must be at the whole 1024x768 screen
# or at WINDOWED, and the X screen must show the whole picture there with
# the pointer moved onto screen pixel (100 + 10 * switch, 200), clear of
# the menu items.
round_trips() {
  local name=$1 windowed=$2 switch expected
  for switch in 1 2 3 4; do
    xdotool windowfocus --sync "$window" key alt+Return
    # The 4:3 picture fills the window when the window is 4:3.
    if [ $((switch % 2)) = 1 ]; then expected="0 0 1024 768"; else expected=$windowed; fi
    wait_for_geometry "$expected" ||
      { echo "$name, switch $switch: window at $(window_geometry "$window"), expected $expected"; status=1; continue; }
    pointer_at $name$switch $expected $((100 + 10 * switch)) 200 || status=1
  done
  finish
}

if launch 1024x768; then
  # 1024x768 holds 640x480 once only.
  [ "$geometry" = "192 144 640 480" ] || { echo "the window opens at $geometry, not 192 144 640 480"; status=1; }
  round_trips switch "192 144 640 480"
else
  status=1
fi

# Under openbox: a window manager that decorates the window and takes the
# full-screen state. It owns the screen once the check window it names on
# the root window is there.
wm_runs() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null) && grep -q 'window id' <<< "$check"
}
if window_manager=openbox launch 1024x768 ZELTO_WINDOW_SCALE=1; then
  round_trips openbox "$geometry"
else
  status=1
fi

# setting SETTINGS SCREEN WINDOW PICTURE: the reader with SETTINGS on a
# screen of SCREEN; expects the window at WINDOW and the picture at PICTURE
# (x y w h each).
setting() {
  local settings=$1 screen=$2 expected=$3 picture=$4
  launch "$screen" $settings || { status=1; return; }
  [ "$geometry" = "$expected" ] || { echo "$settings: window at $geometry, expected $expected"; status=1; }
  pointer_at "${settings// /_}" $picture 110 200 || status=1
  finish
}

setting "ZELTO_FULLSCREEN=1 ZELTO_INTEGER_SCALE=1" 1600x1000 "0 0 1600 1000" "160 20 1280 960"
setting "ZELTO_WINDOW_SCALE=1" 1024x768 "192 144 640 480" "192 144 640 480"
# The first window takes the largest whole scale of 640x480 the screen holds.
setting "ZELTO_INTEGER_SCALE=0" 2000x1500 "40 30 1920 1440" "40 30 1920 1440"
exit $status
