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
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch_run.sh"
require_tools xvfb-run xwd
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
cd "$work"
# The X libraries keep allocations for the life of the process; leak checks
# would report them, not the reader.
export ASAN_OPTIONS=detect_leaks=0
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  check=$1
  source "$2"
  ZELTO_BACKEND=sdl ZELTO_SCRIPT=input.script ZELTO_MAX_FRAMES=6000 "$0" > console.txt 2> stderr.txt &
  pid=$!
  status=0
  if wait_for_png ready.png 120; then
    grab() { xwd -root -silent > root.xwd && "$check" root.xwd ready.png 300 200 960 720 > check.txt; }
    # The shot is taken at a retrace start; the window shows that frame at
    # the retrace end. Once a grab has the pointer, every grab must have it.
    for i in $(seq 1 200); do grab && break; done
    grabs=0 missing=0
    end=$(($(date +%s%N) + 4000000000))
    while [ "$(date +%s%N)" -lt $end ] || [ $grabs -lt 20 ]; do
      grabs=$((grabs + 1))
      grab || { missing=$((missing + 1)); cat check.txt; }
    done
    echo "$missing of $grabs grabs without the pointer"
    [ $missing = 0 ] || status=1
  else
    echo "the reader never reached the menu"
    status=1
  fi
  kill -TERM $pid
  wait $pid
  echo $? > exit.txt
  exit $status
' "$zelto" "$check" "$(dirname "${BASH_SOURCE[0]}")/../support/scratch_run.sh"
status=$?
[ -f ready.png ] || { cat stderr.txt; exit 1; }
if [ "$(cat exit.txt)" != 0 ]; then echo "exit code $(cat exit.txt)"; status=1; fi
grep -q "Free PicBuf...." console.txt || { echo "no shutdown lines:"; cat console.txt; status=1; }
exit $status
