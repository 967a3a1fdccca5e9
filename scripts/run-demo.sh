#!/usr/bin/env bash
# Builds zelto and the demo issue, then starts the reader on it in a window.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DZELTO_TESTS=OFF -DZELTO_BENCH=OFF
cmake --build "$top/build" -j"$(nproc)"
# The reader works in the directory that holds the data file: it extracts
# pictures and music there for a moment and writes saved articles there.
mkdir -p "$top/build/issue"
cp "$top/build/zelto#3.dat" "$top/build/issue/"
cd "$top/build/issue"
exec "$top/build/zelto" "$@"
