#!/usr/bin/env bash
# The folders of src/ are layers: a file includes headers of its own folder
# and of folders below it, never of a folder above it or beside it. The
# order, from the top:
#
#   app
#   reader
#   sound, textmode
#   gfx, issue, state
#   platform
#   codepage
#
# Any include that breaks it fails this test with the offending lines.
set -uo pipefail
src=${1:?usage: layer_order_test.sh SRC_DIR}
cd "$src" || exit 2

rank() {
  case $1 in
    app) echo 6 ;;
    reader) echo 5 ;;
    sound | textmode) echo 4 ;;
    gfx | issue | state) echo 3 ;;
    platform) echo 2 ;;
    codepage) echo 1 ;;
    *) echo 0 ;;
  esac
}

status=0
for dir in */; do
  dir=${dir%/}
  if [ "$(rank "$dir")" = 0 ]; then
    echo "$dir: a folder without a place in the layer order"
    status=1
  fi
done

# One awk over every include line: a shell loop that forks a sed for each
# of a few thousand lines costs minutes on a busy machine.
found=$(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' . |
  awk '
    function rank(d) {
      if (d == "app") return 6
      if (d == "reader") return 5
      if (d == "sound" || d == "textmode") return 4
      if (d == "gfx" || d == "issue" || d == "state") return 3
      if (d == "platform") return 2
      if (d == "codepage") return 1
      return 0
    }
    {
      split($0, part, ":")
      file = part[1]; sub(/^\.\//, "", file)
      from = file; sub(/\/.*/, "", from)
      text = substr($0, length(part[1]) + length(part[2]) + 3)
      to = text; sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*"/, "", to); sub(/\/.*/, "", to)
      if (to == from) next
      if (rank(to) == 0 || rank(to) >= rank(from)) print from " includes " to ": " file ":" part[2] ": " text
    }')
if [ -n "$found" ]; then
  echo "$found"
  status=1
fi

[ $status = 0 ] && echo "every include of src/ runs down the layers"
exit $status
