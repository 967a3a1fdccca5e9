#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# warnings as errors, and runs the whole test suite; then builds everything
# again with clang, warnings as errors too, and runs each fuzz target
# briefly (scripts/fuzz-short.sh); last, the Debian source package twice
# (tests/install/debian_package_test.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-test"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTO_SANITIZE=ON -DZELTO_WERROR=ON
cmake --build "$build" -j"$(nproc)"
cd "$build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$(nproc)" "$@"
"$top/scripts/fuzz-short.sh"
# The Debian source package, built twice and compared byte for byte: two
# release builds of the whole project, so it runs once here rather than in
# every ctest run.
"$top/tests/install/debian_package_test.sh" "$top"
