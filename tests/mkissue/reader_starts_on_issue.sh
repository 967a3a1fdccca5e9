#!/bin/sh
# The reader starts on an issue that mkissue built from the fixture sources:
# it gets through its start-up (pictures extracted and deleted again, the
# data file opened) to the main loop, where Esc held down ends it through
# the shutdown. Skipped (exit 77) while the reader has not been built.
# Usage: reader_starts_on_issue.sh MAKE_FIXTURE_ISSUE MKISSUE ZELTO
make_fixture=$1
mkissue=$2
zelto=$3
if [ ! -x "$zelto" ]; then
  echo "the reader $zelto has not been built: skipped"
  exit 77
fi
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
"$make_fixture" "$work/src" > /dev/null || exit 1
"$mkissue" build "$work/src/fixture.manifest" --assets "$work/src/bin" -o "$work/run/zelto#3.dat" || exit 1
"$mkissue" check "$work/run/zelto#3.dat" || exit 1

printf 'keydown Esc\n' > "$work/input.script"
(cd "$work/run" && ZELTO_HOST=headless ZELTO_SCRIPT="$work/input.script" timeout 60 "$zelto" \
  > "$work/console.txt" 2>&1)
code=$?
cat "$work/console.txt"
if [ "$code" -ne 0 ]; then
  echo "the reader ended with exit code $code"
  exit 1
fi
if ! grep -q '^Free PicBuf' "$work/console.txt"; then
  echo "the reader did not get to its shutdown"
  exit 1
fi
left=$(cd "$work/run" && ls -A)
if [ "$left" != "zelto#3.dat" ]; then
  echo "the reader left files behind:" $left
  exit 1
fi
