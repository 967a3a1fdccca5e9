#!/usr/bin/env bash
# Runs the reader in a real SDL window on a virtual X server, takes an X
# screenshot while the menu waits, and checks that the window shows the
# pointer where the program drew it. Then the window gets a close request
# (SIGTERM) and the reader must shut down cleanly.
# Usage: sdl_window_test.sh ZELTO_BINARY XWD_POINTER_CHECK
set -uo pipefail
zelto=$1
check=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch_run.sh"
require_tools xvfb-run
scratch_with_issue "$(dirname "$zelto")/zelto#3.dat"
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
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
  ZELTO_BACKEND=sdl ZELTO_SCRIPT=input.script ZELTO_MAX_FRAMES=3000 "$0" > console.txt 2> stderr.txt &
  pid=$!
  for i in $(seq 1 600); do [ -f ready.png ] && break; sleep 0.1; done
  sleep 0.5
  xwd -root -silent > root.xwd
  kill -TERM $pid
  wait $pid
  echo $? > exit.txt
' "$zelto"
pid=""
[ -f ready.png ] || { echo "the reader never reached the menu"; cat stderr.txt; exit 1; }
status=0
"$check" root.xwd ready.png 300 200 960 720 || status=1
if [ "$(cat exit.txt)" != 0 ]; then echo "exit code $(cat exit.txt)"; status=1; fi
grep -q "Free PicBuf...." console.txt || { echo "no shutdown lines:"; cat console.txt; status=1; }
exit $status
