#!/usr/bin/env bash
# Records a session in the real window on a virtual X server, driven by
# xdotool (a key on the logo, the pointer onto "articles", Esc), and replays
# the recording headless: the replay must reach the menu with the same label
# lit and leave the same way.
# Usage: record_replay_test.sh ZELTO_BINARY DUMP_CHECK
set -uo pipefail
zelto=$1
dump_check=$2
demo=$(dirname "$zelto")/zelto#3.dat
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for tool in xvfb-run xdotool; do
  command -v $tool > /dev/null || { echo "$tool is missing"; exit 1; }
done
[ -f "$demo" ] || { echo "the demo issue $demo has not been built"; exit 1; }
cp "$demo" "$work/"
cd "$work"
export ASAN_OPTIONS=detect_leaks=0
# The window is 960x720 in the middle of a 1024x768 screen: screen pixel
# (300, 220) of the reader lies at (32 + 1.5 * 300, 24 + 1.5 * 220).
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  ZELTO_BACKEND=sdl ZELTO_RECORD=session.script ZELTO_MAX_FRAMES=3000 "$0" > live.txt 2>&1 &
  pid=$!
  sleep 3
  xdotool mousemove 900 700
  xdotool keydown space
  sleep 0.1
  xdotool keyup space
  sleep 3
  xdotool mousemove 482 354
  sleep 1
  xdotool keydown Escape
  sleep 0.3
  xdotool keyup Escape
  wait $pid
  echo $? > live.exit
' "$zelto"
status=0
[ "$(cat live.exit 2>/dev/null)" = 0 ] || { echo "the live run failed:"; cat live.txt; exit 1; }
for command in "keydown Space" "move 300 220" "keydown Esc"; do
  grep -q "^$command\$" session.script || { echo "the recording lacks '$command':"; cat session.script; status=1; }
done
# Replay it with a dump right before Esc goes down.
sed 's/^keydown Esc$/dump lit.dmp\nkeydown Esc/' session.script > replay.script
ZELTO_BACKEND=headless ZELTO_SCRIPT=replay.script "$zelto" > replay.txt 2>&1
echo "replay exit $?" >> replay.txt
echo "replay exit 0" >> live.txt
diff -u live.txt replay.txt || { echo "the replay ended differently"; status=1; }
"$dump_check" lit.dmp 251 245 215 395 240 '>' 300 || status=1
"$dump_check" lit.dmp 251 240 125 410 150 = 0 || status=1
exit $status
