#!/usr/bin/env bash
# The soak runs of the test suite: a few seeds on the demo issue and on a
# fixture issue built by mkissue, each run twice to check that it repeats.
# Usage: soak_suite.sh ZELTO SOAK SAVED_ARTICLE MKISSUE MAKE_FIXTURE_ISSUE DEMO_ISSUE FRAMES SEED...
set -uo pipefail
zelto=$1 soak=$2 oracle=$3 mkissue=$4 make_fixture=$5 demo=$6 frames=$7
shift 7
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_fixture" "$work/src" > /dev/null || exit 1
"$mkissue" build "$work/src/fixture.manifest" --assets "$work/src/bin" -o "$work/fixture.dat" > /dev/null || exit 1
status=0
for seed in "$@"; do
  for issue in "$demo" "$work/fixture.dat"; do
    bash "$here/soak_run.sh" "$zelto" "$soak" "$oracle" "$issue" "$seed" "$frames" $((frames / 4)) || status=1
  done
done
exit $status
