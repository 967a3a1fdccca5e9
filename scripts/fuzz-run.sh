#!/usr/bin/env bash
# Builds the project with clang and the fuzzing instrumentation, then runs
# every libFuzzer target (or the ones named) for SECONDS each, from the
# corpus it has gathered so far, its committed corpus (tests/fuzz/corpus/NAME)
# and its seeds. Any finding (a crash, a
# sanitizer report, a leak, a hang of more than 10 s) fails the run; its
# input is kept in the build's fuzz-findings/ folder.
# At the end, a table of every target run: its executions and executions
# a second (libFuzzer's final counts).
# Usage: fuzz-run.sh SECONDS [TARGET...]
# ZELTO_FUZZ_BUILD chooses the build folder (default build-fuzz),
# ZELTO_FUZZ_JOBS the build's parallel jobs (default the processors).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${ZELTO_FUZZ_BUILD:-$top/build-fuzz}"
seconds=$1
shift
wanted=("$@")

launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZELTO_FUZZ=ON -DZELTO_WERROR=ON -DZELTO_BENCH=OFF "${launcher[@]}" > /dev/null
# Everything, not only the fuzzers: this is also the check that clang
# builds the project.
cmake --build "$build" -j"${ZELTO_FUZZ_JOBS:-$(nproc)}"

findings="$build/fuzz-findings"
mkdir -p "$findings"
status=0
table=()
# The value of libFuzzer's final statistic NAME in LOG, or "-".
final_stat() {
  local value
  value=$(sed -n "s/^stat::$1:[[:space:]]*//p" "$2" | tail -n 1)
  echo "${value:--}"
}
while read -r name program seeds; do
  [ -z "$name" ] && continue
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " =~ " $name " ]]; then continue; fi
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  committed="$top/tests/fuzz/corpus/$name"
  [ -d "$committed" ] || committed=""
  log="$findings/$name.log"
  echo "== $name: $seconds s"
  # Standard output is closed for the target: the reader's console lines
  # (run-time error stops) would drown the fuzzer's own.
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 \
       -print_final_stats=1 -artifact_prefix="$findings/$name-" "$corpus" $committed $seeds > "$log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true
    grep -E 'stat::number_of_executed_units' "$log" || true
    outcome=ok
  else
    echo "$name: FINDING (log $log)"
    tail -n 40 "$log"
    status=1
    outcome=FINDING
  fi
  table+=("$(printf '%-20s %8s %14s %10s  %s' "$name" "$seconds" "$(final_stat number_of_executed_units "$log")" \
    "$(final_stat average_exec_per_sec "$log")" "$outcome")")
done < "$build/fuzz_targets.txt"
echo
printf '%-20s %8s %14s %10s  %s\n' target seconds executions exec/s outcome
for row in "${table[@]}"; do echo "$row"; done
exit $status
