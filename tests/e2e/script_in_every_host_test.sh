#!/usr/bin/env bash
# One script of taps and clicks (open an article, turn its page, go back with
# the right button) run headless, through the real-time test host and in a
# real window on a virtual X server: every shot must be the same file in all
# three, so a script acts on every command wherever it runs.
# Usage: script_in_every_host_test.sh ZELTO_BINARY
set -uo pipefail
zelto=$1
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../support/scratch_run.sh"
source "$here/../support/x_server.sh"
scratch_with_issue "$(dirname "$zelto")/zelto#3.dat"
cd "$work" || { echo "cannot enter the work directory"; exit 1; }
cat > input.script <<'SCRIPT'
wait 200
key Space
wait 200
shot menu.png
move 320 150
wait 8
click left
wait 150
move 600 300
wait 10
shot article.png
key Right
wait 120
shot page2.png
click right
wait 150
shot back.png
wait 20
SCRIPT
shots=(menu.png article.png page2.png back.png)
export ASAN_OPTIONS=detect_leaks=0  # the X libraries' allocations, not the reader's
# The run ends a little after the script's last command.
frames=1200
status=0

# run HOST: the script through HOST, its shots kept in a folder named after it.
run() {
  mkdir "$1"
  (cd "$1" && cp ../zelto#3.dat ../input.script . &&
    ZELTO_HOST=$1 ZELTO_SCRIPT=input.script ZELTO_MAX_FRAMES=$frames "$zelto" > console.txt 2> stderr.txt)
  local code=$?
  [ $code = 0 ] || { echo "$1: exit code $code"; cat "$1/stderr.txt"; status=1; }
}

run headless
run realtime-test
start_x_server 1024x768
xdotool mousemove 1023 767  # the X pointer waits outside the window
run sdl

for host in realtime-test sdl; do
  for shot in "${shots[@]}"; do
    if [ ! -f "$host/$shot" ]; then echo "$host: no $shot"; status=1; continue; fi
    cmp -s "headless/$shot" "$host/$shot" || { echo "$host: $shot differs from the headless one"; status=1; }
  done
done
# The script did what it says: the page turned, the right click left it.
cmp -s headless/article.png headless/page2.png && { echo "the page did not turn"; status=1; }
cmp -s headless/page2.png headless/back.png && { echo "the right click did not leave the article"; status=1; }
exit $status
