#!/usr/bin/env bash
# The layer check itself: a copy of src/ with an include up a layer and one
# beside it must fail, naming both; the untouched copy must pass.
set -uo pipefail
check=${1:?usage: layer_order_catches_test.sh CHECK SRC_DIR}
src=${2:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$src"/. "$tmp"/
"$check" "$tmp" >/dev/null || { echo "the untouched tree fails"; exit 1; }
echo '#include "reader/widgets.h"' >>"$tmp/gfx/palette.cpp"
echo '#include "textmode/ansi_viewer.h"' >>"$tmp/sound/music_control.cpp"
out=$("$check" "$tmp") && { echo "planted includes pass: $out"; exit 1; }
grep -q '^gfx includes reader' <<<"$out" || { echo "the upward include is not named: $out"; exit 1; }
grep -q '^sound includes textmode' <<<"$out" || { echo "the include beside is not named: $out"; exit 1; }
echo "the layer check names includes up and beside"
