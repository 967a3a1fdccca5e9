#!/usr/bin/env bash
# Bad sound inputs end as the kit's errors do: text mode, "MIDAS Error: "
# and a message naming the problem, exit code 0, no shutdown lines, and no
# extracted module left behind. Never a crash.
# Usage: bad_inputs_test.sh ZELTO DEMO_DATA_FILE
set -uo pipefail
zelto=$1
demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
put_u32() {
  printf "\\x$(printf %02x $(($3 & 255)))\\x$(printf %02x $((($3 >> 8) & 255)))\\x$(printf %02x $((($3 >> 16) & 255)))\\x$(printf %02x $(($3 >> 24)))" |
    dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
config() { for w in ${1//,/ }; do printf "\\x$(printf %02x $((w & 255)))\\x$(printf %02x $((w >> 8)))"; done; }

# Directory entry 4, the first track: its size at 122, its end at 126.
entry=110
setup() {
  rm -rf "$work/run" && mkdir "$work/run" && cp "$demo" "$work/run/zelto#3.dat"
  local data="$work/run/zelto#3.dat"
  local size end start
  size=$(u32 "$data" $((entry + 12)))
  end=$(u32 "$data" $((entry + 16)))
  start=$((end - size))
  case "$1" in
    not_s3m) dd if=/dev/zero of="$data" bs=1 seek="$start" count=64 conv=notrunc status=none ;;
    truncated) put_u32 "$data" $((entry + 12)) 100; put_u32 "$data" $((entry + 16)) $((start + 100)) ;;
    short_config) config 3,5,544,5,1 > "$work/run/ZELTO#3.CFG"; printf 'x' >> "$work/run/ZELTO#3.CFG" ;;
    empty_config) : > "$work/run/zelto#3.cfg" ;;
    bad_device) config 7,1,544,5,1,44100,6 > "$work/run/ZELTO#3.CFG" ;;
    bad_mode) config 3,5,544,5,1,44100,3 > "$work/run/ZELTO#3.CFG" ;;
    bad_rate) config 3,5,544,5,1,3000,6 > "$work/run/ZELTO#3.CFG" ;;
    no_device) config 3,5,544,5,1,44100,6 > "$work/run/ZELTO#3.CFG" ;;
  esac
}

status=0
while IFS='|' read -r name env expected; do
  setup "$name"
  printf 'wait 400\nkey Esc\nwait 100\n' > "$work/run/input.script"
  (cd "$work/run" && env $env ZELTO_HOST=headless ZELTO_SCRIPT=input.script timeout -k 5 60 "$zelto" > console.txt 2> stderr.txt)
  code=$?
  got=$(cat "$work/run/console.txt")
  if [ "$code" != 0 ] || [ "$got" != "$expected" ]; then
    echo "$name: exit $code, console:"; cat "$work/run/console.txt"; echo "expected: $expected"; status=1
  fi
  [ -s "$work/run/stderr.txt" ] && { echo "$name: standard error:"; cat "$work/run/stderr.txt"; status=1; }
  for f in loft.s3m happy.s3m zltlogo.gif; do [ -e "$work/run/$f" ] && { echo "$name left $f behind"; status=1; }; done
done <<'CASES'
not_s3m||MIDAS Error: Invalid module file loft.s3m
truncated||MIDAS Error: Invalid module file loft.s3m
short_config||MIDAS Error: Invalid configuration file zelto#3.cfg: 11 of 14 bytes
empty_config||MIDAS Error: Invalid configuration file zelto#3.cfg: 0 of 14 bytes
bad_device||MIDAS Error: Invalid sound device number 7
bad_mode||MIDAS Error: Invalid output mode 3
bad_rate||MIDAS Error: Invalid mixing rate 3000 Hz
no_device|ZELTO_SOUND=none|MIDAS Error: Sound device not found
CASES
exit $status
