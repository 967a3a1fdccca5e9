#!/usr/bin/env bash
# The whole reader in its window on a virtual X server, idling in the main
# menu, twice in one run: without a sound device and with the music playing
# through SDL's dummy audio driver (which takes samples at the real rate).
# Prints each run's share of one core and the music's part of it.
# Usage: idle_share.sh ZELTO DEMO_DATA_FILE [FRAMES]
set -uo pipefail
zelto=$(realpath "$1")
demo=$2
frames=${3:-1200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v xvfb-run > /dev/null || { echo "xvfb-run is missing"; exit 1; }
cp "$demo" "$work/zelto#3.dat"
printf 'wait 120\nkey Space\n' > "$work/input.script"
export ASAN_OPTIONS=detect_leaks=0
share() {
  (cd "$work" && xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    TIMEFORMAT="%R %U %S"
    { time env "$@" ZELTO_BACKEND=sdl ZELTO_SCRIPT=input.script ZELTO_MAX_FRAMES='"$frames"' "$0" > /dev/null 2>&1; } 2> times.txt
  ' "$zelto" "$@")
  awk '{ printf "%.1f", 100 * ($2 + $3) / $1 }' "$work/times.txt"
}
without=$(share ZELTO_SOUND=none SDL_AUDIODRIVER=dummy)
with=$(share SDL_AUDIODRIVER=dummy)
echo "idle menu in the window, $frames frames: ${without}% of one core without music, ${with}% with music" \
     "(music: $(awk -v a="$with" -v b="$without" 'BEGIN { printf "%+.1f", a - b }') points)"
