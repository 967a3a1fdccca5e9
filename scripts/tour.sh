#!/usr/bin/env bash
# Plays the README's tour headless and writes its shots into a folder:
# logo, menu, a section list, an article, the music menu, a gallery
# picture, a text-mode screen and the sound setup dialog. The same build
# gives the same pictures every run.
# Usage: scripts/tour.sh ZELTO_BINARY ISSUE_FILE OUTPUT_DIR
set -euo pipefail
zelto=$(realpath "$1")
issue=$(realpath "$2")
out=$(realpath -m "$3")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$issue" "$work/zelto#3.dat"
cd "$work"
export ZELTO_HOST=headless ZELTO_MAX_FRAMES=20000 ASAN_OPTIONS=detect_leaks=0
ZELTO_SCRIPT="$here/tour.script" "$zelto" > tour.log 2>&1 || { cat tour.log; exit 1; }
# The sound setup's first question, then Esc leaves without writing.
printf 'wait 700\nshot setup.png\nkey Esc\nwait 100\n' > setup.script
ZELTO_SCRIPT=setup.script "$zelto" -S > setup.log 2>&1 || { cat setup.log; exit 1; }
mkdir -p "$out"
shots=(logo menu list article music picture ansi setup)
for shot in "${shots[@]}"; do
  [ -f "$shot.png" ] || { echo "tour: no $shot.png was taken"; exit 1; }
  cp "$shot.png" "$out/"
done
echo "tour: ${#shots[@]} shots in $out"
