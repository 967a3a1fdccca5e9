#!/usr/bin/env bash
# Records a session in the real window on a virtual X server, driven by
# xdotool (a key on the logo, the pointer onto "articles", Esc), and replays
# the recording headless: the replay must reach the menu with the same label
# lit and leave the same way. The live run dumps the display every 25 frames
# (a script of waits alone); the last of those dumps before Esc, when the
# fades have played out and the label is lit, must be the same byte for byte
# in the replay. (Earlier ones may differ by a fade step: a window run that
# misses a retrace steps its fade a frame later, a headless one never does.)
#
# Each input waits for what it needs: the key for the logo in 640x480 (a
# whole dump of that mode), the key's release and Esc for the recording to
# hold the press (the reader took it), Esc for the label to be lit in a
# dump; Esc is held until the reader has left. The server repeats no held
# key, so a slow machine records no more presses than a fast one.
# Usage: record_replay_test.sh ZELTO_BINARY DUMP_CHECK
set -uo pipefail
zelto=$1
dump_check=$2
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../support/scratch_run.sh"
source "$here/../support/x_server.sh"
scratch_with_issue "$(dirname "$zelto")/zelto#3.dat"
cd "$work"
export ASAN_OPTIONS=detect_leaks=0
every=25
for ((f = every; f <= 3000; f += every)); do printf 'wait %d\ndump live-%04d.dmp\n' $every $f; done > live.script
start_x_server 1024x768 -ardelay 1000000
# Standard error apart: the window may say it has no sound device, which
# the headless replay always has.
ZELTO_HOST=sdl ZELTO_SCRIPT=live.script ZELTO_RECORD=session.script ZELTO_MAX_FRAMES=3000 "$zelto" > live.txt 2> live.err &
pid=$!
on_exit "kill $pid 2> /dev/null"

recorded() { grep -q "^$1\$" session.script 2> /dev/null; }
label_lit() { local dump; dump=$(newest_whole_dump) && "$dump_check" "$dump" 251 245 215 395 240 '>' 300 > /dev/null; }
left() { ! kill -0 $pid 2> /dev/null; }

status=0
# The window is 640x480 in the middle of a 1024x768 screen: screen pixel
# (300, 220) of the reader lies at (192 + 300, 144 + 220).
if wait_for_reader_window && wait_until 120 newest_whole_dump > /dev/null; then
  xdotool mousemove 900 700
  xdotool keydown space
  wait_until 60 recorded "keydown Space"
  xdotool keyup space
  xdotool mousemove 492 364
  wait_until 60 recorded "move 300 220"
  wait_until 120 label_lit || echo "the live run never lit the label"
  xdotool keydown Escape
  wait_until 60 left
  xdotool keyup Escape
else
  echo "the reader's logo never came"
  status=1
fi
wait $pid
code=$?
[ $code = 0 ] || { echo "the live run failed (exit code $code):"; cat live.txt live.err; exit 1; }
for command in "keydown Space" "move 300 220" "keydown Esc"; do
  recorded "$command" || { echo "the recording lacks '$command':"; cat session.script; status=1; }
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
ZELTO_HOST=headless ZELTO_SCRIPT=replay.script "$zelto" > replay.txt 2> replay.err
echo "replay exit $?" >> replay.txt
echo "replay exit 0" >> live.txt
diff -u live.txt replay.txt || { echo "the replay ended differently"; cat live.err replay.err; status=1; }
final=$(ls replay-*.dmp 2> /dev/null | tail -n 1)
if [ -z "$final" ]; then
  echo "the replay dumped nothing before Esc"; status=1
elif ! cmp -s "live-${final#replay-}" "$final"; then
  echo "the replay's display before Esc differs from the live run's at frame ${final#replay-}"; status=1
fi
"$dump_check" lit.dmp 251 245 215 395 240 '>' 300 || status=1
"$dump_check" lit.dmp 251 240 125 410 150 = 0 || status=1
exit $status
