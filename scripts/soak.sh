#!/usr/bin/env bash
# A long soak: seeded restless input for FRAMES frames per seed, seeds from
# FIRST on, on the sanitizer build of the test suite, until one fails (a
# dump every hundredth of the run shows how far each run got). The
# failing seed is printed; `build-test/zelto-soak SEED FRAMES` writes its
# script, which replays the run exactly and can become an e2e test.
# Usage: scripts/soak.sh [FRAMES [FIRST [COUNT]]]   (defaults 1000000 1 10)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-test"
frames=${1:-1000000} first=${2:-1} count=${3:-10}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTO_SANITIZE=ON > /dev/null
cmake --build "$build" -j"$(nproc)" --target zelto zelto-soak saved_article demo_issue > /dev/null || exit 1
for ((seed = first; seed < first + count; ++seed)); do
  if ! bash "$top/tests/soak/soak_run.sh" "$build/zelto" "$build/zelto-soak" "$build/saved_article" \
       "$build/zelto#3.dat" "$seed" "$frames" \
       $((frames / 100)); then
    echo "failing seed: $seed"
    exit 1
  fi
done
