#!/usr/bin/env bash
# A seeded monkey in the real window on a virtual X server, with busy
# processes beside it: random moves of the pointer, left and right clicks,
# quick key taps and keys held a while, from a fixed seed, for a number of
# frames. The session is recorded (ZELTO_RECORD) and replayed headless; the
# replay must be the live session: the same console output and exit code,
# the same files written, and the same display at the last frame before the
# frame limit's close (both runs dump it, and every 250 frames before it
# for a look at where they part).
#
# The monkey's pace is its own (short random pauses between actions): the
# test waits for nothing but the window and the end of the run, and any
# pace must replay.
# Usage: monkey_replay_test.sh ZELTO_BINARY SEED FRAMES [BUSY_PROCESSES]
set -uo pipefail
zelto=$1
seed=$2
frames=$3
busy=${4:-2}
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../support/scratch_run.sh"
source "$here/../support/x_server.sh"
scratch_with_issue "$(dirname "$zelto")/zelto#3.dat"
cd "$work"
export ASAN_OPTIONS=detect_leaks=0
mkdir live replay
cp 'zelto#3.dat' live/ && cp 'zelto#3.dat' replay/

# The dumps both runs take: every 250 frames and the last frame before
# the frame limit closes.
every=${ZELTO_MONKEY_DUMP_EVERY:-250}
{
  for ((f = every; f < frames - 1; f += every)); do echo "$f dump at-$(printf %06d $f).dmp"; done
  echo "$((frames - 1)) dump last.dmp"
} > dumps.frames
# A script of absolute "FRAME COMMAND" lines as waits and commands (the
# first commands run at frame 1).
as_script() { awk 'BEGIN { at = 1 } { if ($1 > at) { print "wait " $1 - at; at = $1 } sub(/^[0-9]+ /, ""); print }'; }
as_script < dumps.frames > live/dumps.script

start_x_server 1024x768 -ardelay 1000000
(cd live && ZELTO_BACKEND=sdl ZELTO_SCRIPT=dumps.script ZELTO_RECORD=session.script ZELTO_MAX_FRAMES=$frames \
  ZELTO_SOUND=none ZELTO_WINDOW_SCALE=1 "$zelto" > console.txt 2> stderr.txt) &
pid=$!
on_exit "kill $pid 2> /dev/null"
running() { kill -0 $pid 2> /dev/null; }

status=0
if ! wait_for_reader_window; then
  echo "the reader's window never came"
  exit 1
fi
read -r wx wy ww wh <<< "$geometry"
# The load beside the session, from the window's first frame on.
for ((i = 0; i < busy; i++)); do
  (while :; do :; done) &
  on_exit "kill $! 2> /dev/null"
done
RANDOM=$seed
# Places the screens react to (the main menu's labels, the list rows, the
# arrows, the screen edges, the bottom bar but its exit button, anywhere),
# in the reader's 640x480 pixels; the window shows them 1:1.
areas=("240 125 410 150" "210 155 440 180" "225 185 425 210" "245 215 395 240" "250 245 395 270"
       "210 275 435 300" "90 110 554 300" "43 341 89 369" "560 343 607 368" "0 100 3 350" "620 100 639 350"
       "63 389 241 429" "279 390 427 431" "0 0 639 385")
keys=(Left Right Up Down Prior Next Home End Return space s Left Right Right a 1)
between() { echo $(($1 + RANDOM % ($2 - $1 + 1))); }
pause() { sleep "0.0$(between 1 9)"; }
move_into() {
  local x1 y1 x2 y2
  read -r x1 y1 x2 y2 <<< "${areas[$((RANDOM % ${#areas[@]}))]}"
  xdotool mousemove $((wx + $(between "$x1" "$x2") * ww / 640)) $((wy + $(between "$y1" "$y2") * wh / 480))
}
actions=0
while running; do
  case $((RANDOM % 20)) in
    0 | 1 | 2 | 3 | 4 | 5) move_into ;;
    6 | 7 | 8) move_into; xdotool click 1 ;;
    9 | 10) xdotool click 3 ;;
    11) xdotool mousedown 1; pause; xdotool mouseup 1 ;;
    12 | 13 | 14) xdotool key "${keys[$((RANDOM % ${#keys[@]}))]}" ;;
    15 | 16) key=${keys[$((RANDOM % ${#keys[@]}))]}; xdotool keydown "$key"; pause; pause; xdotool keyup "$key" ;;
    17) xdotool key space ;;
    18) [ $((RANDOM % 8)) = 0 ] && xdotool key Escape ;;
    19) xdotool mousemove_relative -- $(between -30 30) $(between -30 30) ;;
  esac
  actions=$((actions + 1))
  pause
done 2> /dev/null
wait $pid
live_code=$?
echo "[exit $live_code]" >> live/console.txt

# The replay: the recording with the same dumps merged in at their frames.
{
  awk 'BEGIN { at = 1 } /^#/ { next } $1 == "wait" { at += $2; next } { print at, $0 }' live/session.script
  cat dumps.frames
} | sort -s -n -k1,1 | as_script > replay/replay.script
(cd replay && ZELTO_BACKEND=headless ZELTO_SCRIPT=replay.script ZELTO_MAX_FRAMES=$frames ZELTO_SOUND=none \
  timeout -k 10 600 "$zelto" > console.txt 2> stderr.txt)
echo "[exit $?]" >> replay/console.txt

echo "seed $seed: $actions actions, $(grep -vc '^#\|^wait' live/session.script) recorded inputs, exit $live_code"
diff -u live/console.txt replay/console.txt || { echo "the replay's console output or exit differs"; status=1; }
written() { (cd "$1" && ls | grep -vxE 'zelto#3.dat|console.txt|stderr.txt|session.script|dumps.script|replay.script|.*\.dmp' | sort); }
if [ "$(written live)" != "$(written replay)" ]; then
  echo "the runs wrote different files:"; diff <(written live) <(written replay); status=1
fi
for file in $(written live); do
  [ -f "replay/$file" ] && ! cmp -s "live/$file" "replay/$file" && { echo "$file differs"; status=1; }
done
if [ -f live/last.dmp ] || [ -f replay/last.dmp ]; then
  cmp -s live/last.dmp replay/last.dmp || { echo "the last frame differs"; status=1; }
fi
if [ $status != 0 ]; then
  for dump in $(cd live && ls at-*.dmp 2> /dev/null); do
    cmp -s "live/$dump" "replay/$dump" || { echo "the runs part at or before $dump"; break; }
  done
  [ -s live/stderr.txt ] && { echo "live standard error:"; head -20 live/stderr.txt; }
  [ -s replay/stderr.txt ] && { echo "replay standard error:"; head -20 replay/stderr.txt; }
  if [ -n "${ZELTO_MONKEY_KEEP:-}" ]; then mkdir -p "$ZELTO_MONKEY_KEEP" && cp -r live replay "$ZELTO_MONKEY_KEEP/"; fi
fi
exit $status
