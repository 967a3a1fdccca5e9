#!/usr/bin/env bash
# Runs the reader in a real SDL window on a virtual X server with the
# pointer at rest in the menu, and grabs the X screen again and again for
# several seconds: every grab must show the pointer where the program drew
# it, as the program's own shot shows it (a window that showed frames caught
# between erasing the pointer and drawing it again would miss it in some).
# Then the window gets a close request (SIGTERM) and the reader must shut
# down cleanly.
# Usage: sdl_window_test.sh ZELTO_BINARY XWD_POINTER_CHECK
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
move 300 200
wait 5
shot ready.png
wait 100000
SCRIPT
cd "$work" || { echo "cannot enter the work directory"; exit 1; }
# 1024x768 holds 640x480 once: the window opens at 1x.
start_x_server 1024x768
# The X libraries keep allocations for the life of the process; leak checks
# would report them, not the reader.
export ASAN_OPTIONS=detect_leaks=0
ZELTO_HOST=sdl ZELTO_SCRIPT=input.script ZELTO_MAX_FRAMES=6000 "$zelto" > console.txt 2> stderr.txt &
pid=$!
on_exit "kill $pid 2> /dev/null"
wait_for_png ready.png 120 || { echo "the reader never reached the menu"; cat stderr.txt; exit 1; }
wait_for_reader_window || exit 1
[ "$geometry" = "192 144 640 480" ] || { echo "the window is at $geometry, not 192 144 640 480"; exit 1; }
status=0
# The moth, rendered by the art tool, is the window's icon.
# The property is read whole first: grep -q in a pipe would end xprop with
# SIGPIPE, which pipefail counts as a failure.
icon=$(xprop -id "$window" _NET_WM_ICON)
grep -qF "Icon (64 x 64)" <<< "$icon" || { echo "the window has no 64x64 icon"; status=1; }
grab() { xwd -root -silent > root.xwd && "$check" root.xwd ready.png 300 200 640 480 > check.txt; }
# The shot is taken at a retrace start and the window shows its frame a
# moment later: once a grab has the pointer, every grab must have it.
wait_until 60 grab || { echo "no grab shows the pointer:"; cat check.txt; status=1; }
grabs=0 missing=0
end=$((SECONDS + 4))
while [ $SECONDS -lt $end ] || [ $grabs -lt 20 ]; do
  grabs=$((grabs + 1))
  grab || { missing=$((missing + 1)); cat check.txt; }
done
echo "$missing of $grabs grabs without the pointer"
[ $missing = 0 ] || status=1
kill -TERM $pid
wait $pid
code=$?
[ $code = 0 ] || { echo "exit code $code"; status=1; }
grep -q "Free PicBuf...." console.txt || { echo "no shutdown lines:"; cat console.txt; status=1; }
exit $status
