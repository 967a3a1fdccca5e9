#!/usr/bin/env bash
# Folds what fuzzing runs gathered (the build's fuzz-corpus/NAME) into the
# small corpus committed for each target (tests/fuzz/corpus/NAME), which
# the short run of CI starts from: the fewest inputs of at most MAX_LEN
# bytes that keep the coverage of both. Run it after fuzz-long.sh.
# Usage: fuzz-corpus.sh [TARGET...]
# ZELTO_FUZZ_BUILD chooses the build folder (default build-fuzz),
# ZELTO_FUZZ_MAX_LEN the longest input kept (default 1024).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${ZELTO_FUZZ_BUILD:-$top/build-fuzz}"
max_len="${ZELTO_FUZZ_MAX_LEN:-1024}"
wanted=("$@")
[ -f "$build/fuzz_targets.txt" ] || { echo "no fuzz build in $build: run scripts/fuzz-short.sh first" >&2; exit 1; }
mkdir -p "$build/fuzz-findings"
while read -r name program _; do
  [ -z "$name" ] && continue
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " =~ " $name " ]]; then continue; fi
  committed="$top/tests/fuzz/corpus/$name"
  candidates=$(mktemp -d)
  merged=$(mktemp -d)
  for folder in "$committed" "$build/fuzz-corpus/$name"; do
    [ -d "$folder" ] && find "$folder" -maxdepth 1 -type f -size -"$((max_len + 1))"c -exec cp -t "$candidates" {} +
  done
  if ASAN_OPTIONS=detect_leaks=0 "$program" -merge=1 -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
       -close_fd_mask=1 "$merged" "$candidates" > "$build/fuzz-findings/$name-merge.log" 2>&1; then
    rm -rf "$committed"
    mkdir -p "$committed"
    find "$merged" -maxdepth 1 -type f -exec cp -t "$committed" {} +
    echo "$name: $(find "$committed" -type f | wc -l) inputs, $(du -sk "$committed" | cut -f1) KB"
  else
    echo "$name: merge failed (log $build/fuzz-findings/$name-merge.log)" >&2
  fi
  rm -rf "$candidates" "$merged"
done < "$build/fuzz_targets.txt"
