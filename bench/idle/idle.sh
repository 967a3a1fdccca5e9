#!/usr/bin/env bash
# The reader idling in its window on a virtual X server, every screen in one
# run: the logo after its fade, the main menu, a section list, the article
# viewer (the editorial), a gallery picture, the music menu with its meter
# moving, the text viewer (the members' screen) at rest and gliding, and
# the sound setup (zelto -S). Beside them, in the same run, the change-only
# peer (idle_baseline: a window of the reader's settings that wakes once a
# frame at 70 Hz and presents nothing when nothing changes), measured
# before and after the screens, and once the peer that uploads and
# presents the whole frame every frame.
# For each, after the screen has settled: the process's own share of one
# core (all its threads, from their scheduler statistics), that share as a
# ratio to the change-only peer's, the wake-ups a second of its main thread
# (its voluntary context switches) and, apart, the X server's share.
# Every screen twice: with the music on, as a person runs the reader (it
# plays through SDL's dummy audio driver, which takes samples at the real
# rate), and with ZELTO_SOUND=none, so that only the display's cost shows;
# the names say which. At the end, the goals: the main menu and the music
# menu with music as ratios to the change-only peer. Use a Release build;
# on a shared machine the figures are noisy, so run it a few times.
# Usage: idle.sh ZELTO DEMO_DATA_FILE [SECONDS [BASELINE]]
#   BASELINE: the idle_baseline program (default: beside ZELTO)
set -uo pipefail
zelto=$(realpath "$1")
demo=$(realpath "$2")
seconds=${3:-10}
baseline=$(realpath "${4:-$(dirname "$zelto")/idle_baseline}")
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
[ -x "$baseline" ] || { echo "no idle_baseline at $baseline (build the target idle_baseline)"; exit 1; }
cp "$demo" "$work/zelto#3.dat"

# A free display number, and a server on it.
display=50
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

# Nanoseconds on a processor of all threads of a process.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2> /dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }
# Voluntary context switches of a process's main thread.
main_switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/task/$1/status" 2> /dev/null || echo 0; }

to_menu='wait 140
key Space
move 600 60
wait 300
'
# From the menu: other stuff, group information, the members' screen.
to_text="${to_menu}move 300 285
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
wait 160
"
# A page down and back up, over and over: the screen glides all the time.
glide=""
for _ in $(seq 200); do glide+="key PgDn
wait 48
key PgUp
wait 48
"; done

changeOnly=()  # the change-only peer's shares
share=""
# Runs a command (in the scratch folder, on the virtual display) for
# SETTLE seconds, then measures it for $seconds and ends it. Prints a line
# for NAME; leaves the share in $share.
measure() {
  local name=$1 settle=$2
  shift 2
  share=""
  (cd "$work" && DISPLAY=":$display" SDL_AUDIODRIVER=dummy exec "$@" > /dev/null 2>&1) &
  zpid=$!
  sleep "$settle"
  local z0 s0 x0 z1 s1 x1
  z0=$(cpu_ns "$zpid"); s0=$(main_switches "$zpid"); x0=$(cpu_ns "$xvfb")
  sleep "$seconds"
  z1=$(cpu_ns "$zpid"); s1=$(main_switches "$zpid"); x1=$(cpu_ns "$xvfb")
  if ! kill -0 "$zpid" 2> /dev/null; then echo "$name: ended early"; zpid=""; return; fi
  kill "$zpid"; wait "$zpid" 2> /dev/null; zpid=""
  share=$(awk -v z=$((z1 - z0)) -v d="$seconds" 'BEGIN { printf "%.3f", 100 * z / 1e9 / d }')
  local peer=""
  [ ${#changeOnly[@]} -gt 0 ] && peer=${changeOnly[0]}
  awk -v n="$name" -v z="$share" -v p="$peer" -v s=$((s1 - s0)) -v x=$((x1 - x0)) -v d="$seconds" 'BEGIN {
    ratio = p > 0 ? sprintf("%6.2fx", z / p) : "      -"
    printf "%-22s %6.2f %% of a core %s | %6.1f wake-ups/s | Xvfb %5.2f %%\n", n, z, ratio, s / d, 100 * x / 1e9 / d
  }'
}

# A screen of the reader: its name, settle seconds, script, "music" or
# "quiet", then the reader's own arguments. Leaves its share in
# shares[NAME (music|quiet)].
declare -A shares
screen() {
  local name=$1 settle=$2 script=$3 sound=$4
  shift 4
  printf '%s' "$script" > "$work/$name.script"
  local env=(ZELTO_HOST=sdl ZELTO_SCRIPT="$name.script" ZELTO_MAX_FRAMES=1000000)
  [ "$sound" = quiet ] && env+=(ZELTO_SOUND=none)
  measure "$name ($sound)" "$settle" env "${env[@]}" "$zelto" "$@"
  shares["$name ($sound)"]=$share
}

# Every screen, with the music on or off.
screens() {
  local sound=$1
  screen logo 4 'wait 1000000
' "$sound"
  screen menu 9 "$to_menu" "$sound"
  screen list 11 "${to_menu}move 300 255
wait 3
click left
wait 60
move 600 60
" "$sound"
  screen article 11 "${to_menu}move 300 135
wait 3
click left
wait 60
move 600 60
" "$sound"
  screen picture 14 "${to_menu}move 150 410
wait 3
click left
wait 60
move 300 220
wait 3
click left
" "$sound"
  screen music_menu 11 "${to_menu}move 350 410
wait 3
click left
wait 60
move 100 300
" "$sound"
  screen text_at_rest 16 "$to_text" "$sound"
  screen text_gliding 16 "$to_text$glide" "$sound"
  screen setup 6 'wait 1000000
' "$sound" -S
}

echo "each figure over ${seconds} s; the ratio is to the change-only peer (its first run)"
measure "peer: change-only" 2 "$baseline"
changeOnly+=("$share")
measure "peer: every frame" 2 "$baseline" --every-frame
screens music
screens quiet
measure "peer: change-only" 2 "$baseline"
changeOnly+=("$share")
awk -v a="${changeOnly[0]}" -v b="${changeOnly[1]:-0}" \
  'BEGIN { printf "the change-only peer: %.2f %% of a core before the screens, %.2f %% after\n", a, b }'
# A goal against the smaller of the peer's two runs, so that a peer slowed
# by a busy machine flatters no screen.
goal() {
  awk -v n="$1" -v z="${shares[$1]:-}" -v a="${changeOnly[0]}" -v b="${changeOnly[1]:-0}" -v g="$2" 'BEGIN {
    p = (b > 0 && b < a) ? b : a
    if (z == "" || p <= 0) { printf "goal: %-20s not measured\n", n; exit }
    printf "goal: %-20s %5.2fx the change-only peer (its smaller run; at most %.1fx: %s)\n", n, z / p, g,
      z / p <= g ? "met" : "NOT met"
  }'
}
goal "menu (music)" 0.5
goal "music_menu (music)" 1.0
