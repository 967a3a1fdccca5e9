#!/usr/bin/env bash
# The reader idling in its window on a virtual X server, screen by screen:
# the logo after its fade, the main menu, the article viewer (the editorial)
# and the text viewer (the members' screen). For each, after the screen has
# settled, the zelto process's own share of one core over 10 s (all its
# threads, from /proc), its wake-ups a second (voluntary context switches of
# all its threads) and, apart, the X server's share. Without sound, so that
# only the display's cost shows; then the menu once more with the music
# playing through SDL's dummy audio driver (which takes samples at the real
# rate), and the music's part of the share. Use a Release build; on a
# shared machine the figures are noisy, so run it a few times.
# Usage: idle.sh ZELTO DEMO_DATA_FILE [SECONDS]
set -uo pipefail
zelto=$(realpath "$1")
demo=$(realpath "$2")
seconds=${3:-10}
work=$(mktemp -d)
xvfb=""
zpid=""
cleanup() {
  [ -n "$zpid" ] && kill "$zpid" 2> /dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
command -v Xvfb > /dev/null || { echo "Xvfb is missing"; exit 1; }
cp "$demo" "$work/zelto#3.dat"
tick=$(getconf CLK_TCK)

# A free display number, and a server on it.
display=50
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

# Processor ticks (user + system) of a process, all threads together.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2> /dev/null || echo 0; }
# Voluntary context switches of all threads of a process.
switches() { cat /proc/"$1"/task/*/status 2> /dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }'; }

to_menu='wait 140
key Space
move 600 60
wait 300
'
# Each screen: a name, the seconds it takes to settle, its script and, for
# a run with music, "music". Leaves the zelto share in $share.
share=""
measure() {
  local name=$1 settle=$2 script=$3 sound=(ZELTO_SOUND=none)
  [ "${4:-}" = music ] && sound=()
  share=""
  printf '%s' "$script" > "$work/$name.script"
  (cd "$work" && DISPLAY=":$display" ZELTO_BACKEND=sdl SDL_AUDIODRIVER=dummy \
     ZELTO_SCRIPT="$name.script" ZELTO_MAX_FRAMES=100000 exec env "${sound[@]}" "$zelto" > /dev/null 2>&1) &
  zpid=$!
  sleep "$settle"
  local z0 s0 x0 z1 s1 x1
  z0=$(ticks "$zpid"); s0=$(switches "$zpid"); x0=$(ticks "$xvfb")
  sleep "$seconds"
  z1=$(ticks "$zpid"); s1=$(switches "$zpid"); x1=$(ticks "$xvfb")
  if ! kill -0 "$zpid" 2> /dev/null; then echo "$name: the reader ended early"; zpid=""; return; fi
  kill "$zpid"; wait "$zpid" 2> /dev/null; zpid=""
  share=$(awk -v z=$((z1 - z0)) -v t="$tick" -v d="$seconds" 'BEGIN { printf "%.2f", 100 * z / t / d }')
  awk -v n="$name" -v z=$((z1 - z0)) -v s=$((s1 - s0)) -v x=$((x1 - x0)) -v t="$tick" -v d="$seconds" \
    'BEGIN { printf "%-15s zelto %5.2f %% of a core, %6.1f wake-ups/s | Xvfb %5.2f %%\n", n, 100 * z / t / d, s / d, 100 * x / t / d }'
}

measure logo 4 'wait 100000
'
measure menu 9 "$to_menu"
menuShare=$share
measure article 12 "${to_menu}move 300 135
wait 3
click left
wait 60
move 600 60
"
measure text_viewer 16 "${to_menu}move 300 285
wait 3
click left
wait 60
move 600 60
wait 3
move 300 180
wait 3
click left
wait 60
move 600 60
wait 3
move 300 170
wait 3
click left
"
measure menu_music 9 "$to_menu" music
[ -n "$menuShare" ] && [ -n "$share" ] &&
  awk -v a="$share" -v b="$menuShare" 'BEGIN { printf "music in the menu: %+.2f points of a core\n", a - b }'
