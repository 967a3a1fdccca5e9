#!/usr/bin/env bash
# The C++ sources keep the style of .clang-format: any file clang-format
# would change fails this test with the file's name. The files are checked
# many at a time, in parallel: one clang-format a file costs minutes.
set -uo pipefail
top=${1:?usage: format_test.sh SOURCE_DIR}
cd "$top" || exit 2
command -v clang-format > /dev/null || { echo "clang-format is missing"; exit 1; }
found=$(find src tools tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 -n 25 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*clang-format-violations.*/\1/p' | sort -u)
[ -z "$found" ] && exit 0
sed 's/^/not formatted: /' <<<"$found"
exit 1
