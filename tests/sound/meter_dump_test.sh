#!/usr/bin/env bash
# The music menu's meter, read from a dump at every retrace, on an issue
# whose first track holds a note at volume 40 on a one-shot sample that
# ends, then the volume column 10: the bar falls one a tick past the
# sample's end, then straight down to 10 when the volume is lowered (24,
# 23, 10, 9, ...), and jumps back to 40 with the next note.
# Usage: meter_dump_test.sh ZELTO DUMP_CHECK MAKE_FIXTURE_ISSUE MKISSUE ENDED_NOTE_MODULE
set -uo pipefail
zelto=$1
dump_check=$2
make_fixture=$3
mkissue=$4
make_module=$5
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch_run.sh"
work=$(mktemp -d)
on_exit 'rm -rf "$work"'
mkdir "$work/run"
"$make_fixture" "$work/src" > /dev/null || exit 1
"$make_module" "$work/src/bin/loft.s3m" || exit 1
"$mkissue" build "$work/src/fixture.manifest" --assets "$work/src/bin" -o "$work/run/zelto#3.dat" > /dev/null || exit 1

# To the music menu, the pointer away from the meter; then a dump at every
# retrace for 150 retraces, more than one pass of the 24 ticks (112
# retraces) and the 8 ticks the check needs.
{
  printf 'wait 140\nkey Space\nwait 300\nmove 350 410\nwait 3\nclick left\nwait 3\nmove 100 300\nwait 60\n'
  for n in $(seq -w 1 150); do printf 'dump m%s.dmp\nwait 1\n' "$n"; done
  printf 'key Esc\nwait 60\nkey Esc\nwait 60\n'
} > "$work/input.script"
(cd "$work/run" && ZELTO_HOST=headless ZELTO_SCRIPT="$work/input.script" timeout 300 "$zelto" \
  > "$work/console.txt" 2>&1)

levels=""
for dump in "$work"/run/m*.dmp; do
  level=$("$dump_check" "$dump" vu 0) || { echo "$level"; exit 1; }
  levels="$levels $level"
done
[ -n "$levels" ] || { echo "no dumps were taken:"; cat "$work/console.txt"; exit 1; }
# One value a tick: a tick lasts four or five retraces.
ticks=$(echo $levels | tr ' ' '\n' | uniq | tr '\n' ' ')
echo "bar 0, a value a tick: $ticks"
case " $ticks" in
  *" 25 24 23 10 9 8 7 6 5 40 39 "*) exit 0 ;;
esac
echo "the bar does not fall from 23 straight to 10 when the volume is lowered"
exit 1
