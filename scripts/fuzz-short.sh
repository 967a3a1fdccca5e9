#!/usr/bin/env bash
# The fuzzers' short run for CI: about a minute for all targets together,
# at least 5 s each.
set -euo pipefail
here=$(dirname "$0")
targets=$(grep -c '^zelto_fuzz_target(' "$here/../tests/fuzz/CMakeLists.txt" || true)
seconds=$(( 60 / (targets > 0 ? targets : 1) ))
[ "$seconds" -lt 5 ] && seconds=5
exec "$here/fuzz-run.sh" "$seconds" "$@"
