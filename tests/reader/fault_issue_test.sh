#!/bin/sh
# The reader on an issue whose editorial breaks the rules mkissue keeps:
# it shows the text clipped at the screen's edge, pages through the lines
# the bytes hold and saves exactly the expected file.
# Usage: fault_issue_test.sh MAKE_FIXTURE_ISSUE MKISSUE MAKE_FAULT_ISSUE ZELTO DUMP_CHECK
make_fixture=$1
mkissue=$2
make_fault=$3
zelto=$4
dump_check=$5
here=$(dirname "$0")
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
"$make_fixture" "$work/src" > /dev/null || exit 1
"$mkissue" build "$work/src/fixture.manifest" --assets "$work/src/bin" -o "$work/run/zelto#3.dat" || exit 1
"$make_fault" "$work/run/zelto#3.dat" || exit 1

cp "$here/fault_issue.script" "$work/input.script"
(cd "$work/run" && ZELTO_HOST=headless ZELTO_SCRIPT="$work/input.script" timeout 120 "$zelto" \
  > "$work/console.txt" 2>&1)
code=$?
status=0
if [ "$code" -ne 0 ] || ! grep -q '^Free PicBuf' "$work/console.txt"; then
  echo "the reader ended with exit code $code:"
  cat "$work/console.txt"
  status=1
fi
if ! cmp "$here/fault_editorial.sav" "$work/run/editoral.txt"; then
  echo "the saved editorial differs from fault_editorial.sav"
  status=1
fi
while read -r dump rest; do
  case "$dump" in ''|'#'*) continue ;; esac
  "$dump_check" "$work/run/$dump" $rest || status=1
done < "$here/fault_issue.checks"
exit $status
