#!/usr/bin/env bash
# The soak runs of the test suite: a few seeds on the demo issue and on a
# fixture issue built by mkissue, each run twice to check that it repeats.
# Usage: soak_suite.sh ZELTO SOAK MKISSUE MAKE_FIXTURE_ISSUE DEMO_ISSUE FRAMES SEED...
set -uo pipefail
zelto=$1 soak=$2 mkissue=$3 make_fixture=$4 demo=$5 frames=$6
shift 6
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_fixture" "$work/src" > /dev/null || exit 1
"$mkissue" build "$work/src/fixture.manifest" --assets "$work/src/bin" -o "$work/fixture.dat" > /dev/null || exit 1
status=0
for seed in "$@"; do
  for issue in "$demo" "$work/fixture.dat"; do
    bash "$here/soak_run.sh" "$zelto" "$soak" "$issue" "$seed" "$frames" $((frames / 4)) || status=1
  done
done
exit $status
