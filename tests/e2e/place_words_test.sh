#!/usr/bin/env bash
# A place the issue does not have, asked for at the start or on the way:
# a word on the standard error, and the main menu, from which the script
# goes on.
# Usage: place_words_test.sh ZELTO_BINARY DEMO_DATA_FILE
set -uo pipefail
zelto=$1
demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$demo" "$work/zelto#3.dat"
status=0

# place asked | how: start (ZELTO_PLACE) or goto
cases=(
  "articles/c--/2|start"   # the C-- corner is not among the articles
  "corners/c--/32|start"   # it has 31 pages
  "corners/c--/0|goto"
  "corners/c--/01|goto"
  "corners//c--|goto"
  "pictures/|start"
  "music/1|goto"
  "other-stuff/group-information/nobody|goto"
)
for entry in "${cases[@]}"; do
  place=${entry%|*}
  how=${entry#*|}
  if [ "$how" = start ]; then
    printf 'reach\nkey Esc\n' > "$work/input.script"
    envs=(ZELTO_PLACE="$place")
  else
    printf 'key Space\nreach\ngoto articles/gw\ngoto %s\nreach\nkey Esc\n' "$place" > "$work/input.script"
    envs=()
  fi
  (cd "$work" && env "${envs[@]}" ZELTO_HOST=headless ZELTO_SCRIPT=input.script timeout -k 10 120 "$zelto" \
    > "$work/console.txt" 2> "$work/stderr.txt")
  code=$?
  expected="zelto: this issue has no place '$place': the main menu instead"
  if [ "$code" -ne 0 ] || [ "$(cat "$work/stderr.txt")" != "$expected" ]; then
    echo "$place ($how): exit $code, standard error:"
    cat "$work/stderr.txt"
    echo "expected: $expected"
    status=1
  fi
done
exit $status
