#!/usr/bin/env bash
# mkissue export of the demo issue beside a baseline mkissue exporting the
# same issue, in turns, in one run: the wall-clock time and the processor
# time (user and system) of each, their medians and the ratios, and the
# size of every PNG both write. The baseline is any other build of mkissue,
# for example the one before shots became palette PNGs:
#   git worktree add ../zelto-base 69e8b04~1
#   cmake -S ../zelto-base -B ../zelto-base/build -DCMAKE_BUILD_TYPE=Release
#   cmake --build ../zelto-base/build --target mkissue
# Use Release builds of both; on a busy machine run it a few times.
# Usage: export.sh MKISSUE BASELINE_MKISSUE DEMO_DATA_FILE [ROUNDS]
set -euo pipefail
mkissue=$(realpath "$1")
baseline=$(realpath "$2")
demo=$(realpath "$3")
rounds=${4:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One export: "wall user system" in seconds.
run() {
  local TIMEFORMAT='%R %U %S'
  { time "$1" export "$demo" -o "$2" > /dev/null; } 2>&1
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: > "$work/now" && : > "$work/base"
for _ in $(seq "$rounds"); do
  run "$mkissue" "$work/out-now" >> "$work/now"
  run "$baseline" "$work/out-base" >> "$work/base"
done
wall_now=$(awk '{ print $1 }' "$work/now" | median)
wall_base=$(awk '{ print $1 }' "$work/base" | median)
cpu_now=$(awk '{ print $2 + $3 }' "$work/now" | median)
cpu_base=$(awk '{ print $2 + $3 }' "$work/base" | median)
echo "medians of $rounds exports each, in turns"
awk -v wn="$wall_now" -v wb="$wall_base" -v cn="$cpu_now" -v cb="$cpu_base" 'BEGIN {
  printf "  mkissue:  %6.0f ms wall, %6.0f ms of a processor\n", wn * 1000, cn * 1000
  printf "  baseline: %6.0f ms wall, %6.0f ms of a processor\n", wb * 1000, cb * 1000
  printf "  faster:   %5.2fx by the wall clock, %5.2fx by processor time\n", wb / wn, cb / cn
}'
echo "PNG bytes (mkissue / baseline):"
larger=0
for png in "$work"/out-base/*.png; do
  name=$(basename "$png")
  now=$(stat -c %s "$work/out-now/$name")
  base=$(stat -c %s "$png")
  [ "$now" -le "$base" ] || larger=1
  printf "  %-14s %8d / %8d\n" "$name" "$now" "$base"
done
[ "$larger" = 0 ] && echo "no file larger than the baseline's" || echo "a file larger than the baseline's"
