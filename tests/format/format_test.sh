#!/usr/bin/env bash
# The C++ sources keep the style of .clang-format: any file clang-format
# would change fails this test with the file's name.
set -uo pipefail
top=${1:?usage: format_test.sh SOURCE_DIR}
cd "$top" || exit 2
command -v clang-format > /dev/null || { echo "clang-format is missing"; exit 1; }
status=0
while IFS= read -r file; do
  if ! clang-format --dry-run --Werror "$file" 2> /dev/null; then
    echo "not formatted: $file"
    status=1
  fi
done < <(find src tools tests bench -name '*.cpp' -o -name '*.h' | sort)
exit $status
