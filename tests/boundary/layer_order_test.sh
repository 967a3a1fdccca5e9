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

while IFS=: read -r file line text; do
  from=${file#./}
  from=${from%%/*}
  to=$(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/p' <<<"$text")
  [ -z "$to" ] || [ "$to" = "$from" ] && continue
  to_rank=$(rank "$to")
  if [ "$to_rank" = 0 ] || [ "$to_rank" -ge "$(rank "$from")" ]; then
    echo "$from includes $to: ${file#./}:$line: $text"
    status=1
  fi
done < <(grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' .)

[ $status = 0 ] && echo "every include of src/ runs down the layers"
exit $status
