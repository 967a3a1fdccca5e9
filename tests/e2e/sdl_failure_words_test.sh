#!/usr/bin/env bash
# Where a user would be left guessing, the reader says what is wrong:
#   - with no display at all (no X server, no Wayland compositor) the window
#     host ends at once with a message and exit code 2, instead of running
#     unseen on SDL's offscreen driver; SDL_VIDEODRIVER naming that driver on
#     purpose still runs it;
#   - a run-time error with no terminal attached (a start from the desktop
#     menu) shows a message box with the words of standard error, which the
#     journal gets, besides the faithful line on standard output;
#   - on a terminal the words follow the faithful line on standard error.
# Usage: sdl_failure_words_test.sh ZELTO DEMO_DATA_FILE
set -uo pipefail
zelto=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch_run.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/x_server.sh"
scratch_with_issue "$2"
cd "$work"
export ASAN_OPTIONS=detect_leaks=0  # the X libraries' allocations, not the reader's
printf 'wait 100000\n' > input.script
status=0
fail() { echo "$*"; status=1; }

# No display: nothing to connect to, not even a Wayland socket in the
# runtime folder.
mkdir runtime && chmod 700 runtime
(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" ZELTO_HOST=sdl \
   ZELTO_SCRIPT=input.script ZELTO_SOUND=none timeout -k 5 60 "$zelto" > console.txt 2> stderr.txt)
code=$?
[ "$code" = 2 ] || fail "no display: exit $code, expected 2"
grep -q "^zelto: there is no display to open a window on" stderr.txt || { fail "no display: no word of it:"; cat stderr.txt; }
[ -s console.txt ] && { fail "no display: the reader started:"; cat console.txt; }

# The offscreen driver asked for by name: the reader runs and ends on the
# frame limit's close request.
(env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/runtime" SDL_VIDEODRIVER=offscreen ZELTO_HOST=sdl \
   ZELTO_SCRIPT=input.script ZELTO_SOUND=none ZELTO_MAX_FRAMES=300 timeout -k 5 120 "$zelto" > console.txt 2> stderr.txt)
code=$?
[ "$code" = 0 ] || { fail "SDL_VIDEODRIVER=offscreen: exit $code, expected 0"; cat stderr.txt; }
grep -q "Free PicBuf...." console.txt || { fail "SDL_VIDEODRIVER=offscreen: no shutdown lines:"; cat console.txt; }

# A data file cut short in the logo: run-time error 100 in the window, with
# no terminal (a session of its own, every stream a file).
head -c 5000 "$2" > "zelto#3.dat"
expected_line='Runtime error 100 at 1E9B:016C.'
words='zelto stopped with run-time error 100: zelto#3.dat is cut short or damaged'
start_x_server 1024x768
setsid env ZELTO_HOST=sdl ZELTO_SCRIPT=input.script ZELTO_SOUND=none "$zelto" < /dev/null > console.txt 2> stderr.txt &
pid=$!
on_exit "kill $pid 2> /dev/null"
# (SDL names the box in UTF-8, which xdotool's search does not read.)
find_box() {
  box=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "zelto: run-time error 100".*/\1/p' | head -n 1)
  [ -n "$box" ]
}
if wait_until 120 find_box; then
  grep -qFx "$expected_line" console.txt || { fail "no terminal: no faithful line:"; cat console.txt; }
  grep -qF "$words" stderr.txt || { fail "no terminal: the journal got no words:"; cat stderr.txt; }
  # The box's button takes Return; the process then ends with the error's code.
  left() { ! kill -0 $pid 2> /dev/null; }
  answer() { xdotool windowfocus "$box" 2> /dev/null && xdotool key --window "$box" Return 2> /dev/null; wait_until 2 left; }
  wait_until 60 answer || fail "no terminal: the message box did not go away"
  wait $pid
  code=$?
  [ "$code" = 100 ] || fail "no terminal: exit $code, expected 100"
else
  fail "no terminal: no message box came"
  cat console.txt stderr.txt
fi
stop_x_server

# On a terminal: the faithful line on standard output, the words on
# standard error (both reach the terminal here).
if command -v script > /dev/null; then
  ZELTO_HOST=headless ZELTO_SCRIPT=input.script script -qec "$(printf '%q' "$zelto")" /dev/null < /dev/null > terminal.txt 2>&1
  code=$?
  [ "$code" = 100 ] || fail "on a terminal: exit $code, expected 100"
  grep -qF "$expected_line" terminal.txt || { fail "on a terminal: no faithful line:"; cat terminal.txt; }
  grep -qF "$words" terminal.txt || { fail "on a terminal: no words:"; cat terminal.txt; }
fi
exit $status
