#!/usr/bin/env bash
# Records a session in the real window on a virtual X server, driven by
# xdotool (a key on the logo, the pointer onto "articles", Esc), and replays
# the recording headless: the replay must reach the menu with the same label
# lit and leave the same way. The live run dumps the display every 25 frames
# (a script of waits alone); the last of those dumps before Esc, when the
# fades have played out and the label is lit, must be the same byte for byte
# in the replay. (Earlier ones may differ by a fade step: a window run that
# misses a retrace steps its fade a frame later, a headless one never does.)
# Usage: record_replay_test.sh ZELTO_BINARY DUMP_CHECK
set -uo pipefail
zelto=$1
dump_check=$2
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch_run.sh"
require_tools xvfb-run xdotool
scratch_with_issue "$(dirname "$zelto")/zelto#3.dat"
cd "$work"
export ASAN_OPTIONS=detect_leaks=0
every=25
for ((f = every; f <= 3000; f += every)); do printf 'wait %d\ndump live-%04d.dmp\n' $every $f; done > live.script
# The window is 960x720 in the middle of a 1024x768 screen: screen pixel
# (300, 220) of the reader lies at (32 + 1.5 * 300, 24 + 1.5 * 220).
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  ZELTO_BACKEND=sdl ZELTO_SCRIPT=live.script ZELTO_RECORD=session.script ZELTO_MAX_FRAMES=3000 "$0" > live.txt 2>&1 &
  pid=$!
  sleep 3
  xdotool mousemove 900 700
  xdotool keydown space
  sleep 0.1
  xdotool keyup space
  sleep 3
  xdotool mousemove 482 354
  sleep 1.5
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
# Replay it with a dump right before Esc goes down, and one every 25 frames
# before it as in the live run (waits that span such a frame are split).
sed 's/^keydown Esc$/dump lit.dmp\nkeydown Esc/' session.script |
  awk -v every=$every '
    $1 == "keydown" && $2 == "Esc" { esc = 1 }
    $1 == "wait" && !esc {
      left = $2
      while (frame + left >= next_dump + every) {
        step = next_dump + every - frame
        if (step > 0) print "wait " step
        next_dump += every; frame += step; left -= step
        printf "dump replay-%04d.dmp\n", next_dump
      }
      if (left > 0) print "wait " left
      frame += left
      next
    }
    { print }' > replay.script
ZELTO_BACKEND=headless ZELTO_SCRIPT=replay.script "$zelto" > replay.txt 2>&1
echo "replay exit $?" >> replay.txt
echo "replay exit 0" >> live.txt
diff -u live.txt replay.txt || { echo "the replay ended differently"; status=1; }
final=$(ls replay-*.dmp 2> /dev/null | tail -n 1)
if [ -z "$final" ]; then
  echo "the replay dumped nothing before Esc"; status=1
elif ! cmp -s "live-${final#replay-}" "$final"; then
  echo "the replay's display before Esc differs from the live run's at frame ${final#replay-}"; status=1
fi
"$dump_check" lit.dmp 251 245 215 395 240 '>' 300 || status=1
"$dump_check" lit.dmp 251 240 125 410 150 = 0 || status=1
exit $status
