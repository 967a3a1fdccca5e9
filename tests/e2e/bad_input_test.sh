#!/usr/bin/env bash
# Broken and hostile data files, and directories the reader cannot write,
# against the headless reader. Each case checks the exit code, the console
# line, and that nothing outside the current directory was touched (every
# case's directory sits beside a folder of files that must stay as they
# are, which links and names in the cases point at).
# Cases that need a tmpfs mount (a read-only directory, a full disk) run in
# a mount namespace of their own and are skipped with a message where none
# can be made.
# Usage: bad_input_test.sh ZELTO_BINARY DEMO_DATA_FILE
set -uo pipefail
if [ ! -f "$2" ]; then echo "the demo issue $2 has not been built"; exit 1; fi
zelto=$(realpath "$1")
demo=$(realpath "$2")
top=$(mktemp -d)
trap 'chmod -R u+w "$top"; rm -rf "$top"' EXIT
# The cases' directories lie in world/, beside files that must not change.
world="$top/world"
outside="$world/outside"
mkdir -p "$outside"
echo "the user's own file" > "$outside/victim"
echo "the user's own file" > "$world/keep.txt"
printf 'wait 1\n' > "$top/input.script"
data='zelto#3.dat'
failures=0

# Everything in world/ but the case's directory: names, kinds, sizes, link
# targets and contents.
snapshot() {
  (cd "$world" && find . -path "./$1" -prune -o -printf '%p %y %s %l\n' | sort &&
     find . -path "./$1" -prune -o -type f -print0 | sort -z | xargs -0 md5sum)
}

# The four bytes of a 32-bit number, little-endian, as printf escapes.
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
# Overwrites bytes of FILE at OFFSET with the printf-escaped BYTES.
patch_bytes() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
# A 12-byte name field, blank padded.
name_field() { printf '%-12s' "$1"; }
entry0=30  # directory entry 0: name, then size at +12, end at +16

# run_case NAME EXIT LINE SETUP [WRAP]: SETUP prepares the case's directory
# (the current one when it runs); WRAP, if given, runs the reader (for the
# mounts). LINE must be one of the console's lines.
run_case() {
  local name=$1 expected_exit=$2 expected_line=$3 setup=$4 wrap=${5:-}
  local work="$world/$name"
  mkdir "$work"
  (cd "$work" && $setup) || { echo "$name: cannot set it up"; failures=$((failures + 1)); return; }
  local before own_before
  before=$(snapshot "$name")
  own_before=$(cd "$work" && find . -printf '%p %y %s\n' | sort && find . -type f -print0 | sort -z | xargs -0 md5sum)
  local code
  if [ -n "$wrap" ]; then
    $wrap "$work" > "$top/console.txt" 2> "$top/stderr.txt"
    code=$?
    if [ "$code" = 77 ] && grep -q '^SKIP' "$top/stderr.txt"; then
      echo "SKIPPED $name: $(cat "$top/stderr.txt")"
      rm -rf "$work"
      return
    fi
  else
    (cd "$work" && ZELTO_HOST=headless ZELTO_SCRIPT="$top/input.script" timeout -k 10 60 "$zelto" \
       > "$top/console.txt" 2> "$top/stderr.txt")
    code=$?
  fi
  local ok=1
  [ "$code" = "$expected_exit" ] || { echo "$name: exit $code, expected $expected_exit"; ok=0; }
  grep -qFx -- "$expected_line" "$top/console.txt" ||
    { echo "$name: no console line '$expected_line' in:"; cat "$top/console.txt"; ok=0; }
  [ -s "$top/stderr.txt" ] && { echo "$name: standard error:"; cat "$top/stderr.txt"; ok=0; }
  [ "$(snapshot "$name")" = "$before" ] || { echo "$name: something outside its directory changed"; ok=0; }
  if [ "${unchanged_here:-0}" = 1 ] &&
     [ "$(cd "$work" && find . -printf '%p %y %s\n' | sort && find . -type f -print0 | sort -z | xargs -0 md5sum)" != "$own_before" ]; then
    echo "$name: its own directory changed"
    ok=0
  fi
  if [ "$ok" = 1 ]; then echo "ok $name"; else failures=$((failures + 1)); fi
  chmod -R u+w "$work" 2> /dev/null
  rm -rf "$work"
}

# ---------------------------------------------------------------- the file
no_file() { :; }
empty_file() { : > "$data"; }
cut_in_directory() { head -c 100 "$demo" > "$data"; }
cut_in_logo() { head -c 5000 "$demo" > "$data"; }
huge_size() { cp "$demo" "$data" && patch_bytes "$data" $((entry0 + 12)) "$(le32 4294967295)"; }
huge_end() { cp "$demo" "$data" && patch_bytes "$data" $((entry0 + 16)) "$(le32 4294967295)"; }
size_past_end() { cp "$demo" "$data" && patch_bytes "$data" $((entry0 + 12)) "$(le32 2000000)"; }

# The stops name the failing call: reading the entry's name (line 88 of the
# data file's code), copying its bytes (52) and writing them (53), refusing
# its name (90), creating the file (93).
run_case missing 0 'Error: File "zelto#3.dat" not found' no_file
run_case empty 100 'Runtime error 100 at 1E9B:0253.' empty_file
run_case cut_in_directory 100 'Runtime error 100 at 1E9B:0253.' cut_in_directory
run_case cut_in_logo 100 'Runtime error 100 at 1E9B:016C.' cut_in_logo
run_case huge_size 100 'Runtime error 100 at 1E9B:016C.' huge_size
run_case huge_end 100 'Runtime error 100 at 1E9B:016C.' huge_end
run_case size_past_end 100 'Runtime error 100 at 1E9B:016C.' size_past_end

# ------------------------------------------------------------ unsafe names
# Entry 0 must be "zltlogo.gif": any other name is refused with error 3
# before anything is created.
named() { cp "$demo" "$data" && patch_bytes "$data" $entry0 "$1"; }
name_parent() { named "$(name_field ../victim)"; }
name_absolute() { named "$(name_field /zltlogo.gif)"; }
name_data_file() { named "$(name_field 'zelto#3.dat')"; }
name_data_file_upper() { named "$(name_field 'ZELTO#3.DAT')"; }
name_neighbour() { echo "mine" > keep.txt && named "$(name_field keep.txt)"; }
name_escape() { named '\x1b[2Jlogo.gif'; }
name_backslash() { named "$(name_field 'sub\\logo.gif')"; }
name_dot_dot() { named "$(name_field ..)"; }
name_blank() { named "$(name_field '')"; }
name_nul() { named 'zlt\x00logo.gif'; }
unchanged_here=1
for case in name_parent name_absolute name_data_file name_data_file_upper name_neighbour name_escape \
            name_backslash name_dot_dot name_blank name_nul; do
  run_case "$case" 3 'Runtime error 3 at 1E9B:0261.' "$case"
done
unchanged_here=0

# -------------------------------------------------------------------- links
# Links in the directory under the names the reader writes: each is
# replaced by a plain file of its own, and the run goes on.
linked() {
  cp "$demo" "$data" && ln -s ../outside/victim zltlogo.gif && ln -s ../outside/nothing face.gif &&
    ln ../outside/victim deepsp.gif
}
run_case links 0 'Free PicBuf....' linked

# ------------------------------------------------- places that cannot take it
# A tmpfs of its own in a new mount namespace, mounted on the case's
# directory with the data file in it.
in_tmpfs() {
  local work=$1 size=$2 readonly=$3
  unshare -rm true 2> /dev/null || { echo "SKIP no mount namespace can be made here" >&2; return 77; }
  unshare -rm sh -c '
    work=$1 size=$2 readonly=$3 demo=$4 zelto=$5 script=$6
    mount -t tmpfs -o size="$size" tmpfs "$work" 2> /dev/null || { echo "SKIP no tmpfs can be mounted here" >&2; exit 77; }
    cp "$demo" "$work/zelto#3.dat" || { echo "SKIP the tmpfs is too small" >&2; exit 77; }
    if [ "$readonly" = 1 ]; then mount -o remount,ro "$work" || { echo "SKIP no read-only remount" >&2; exit 77; }; fi
    cd "$work" && ZELTO_HOST=headless ZELTO_SCRIPT="$script" exec timeout -k 10 60 "$zelto"
  ' sh "$work" "$size" "$readonly" "$demo" "$zelto" "$top/input.script"
}
demo_kb=$(( ($(stat -c %s "$demo") + 1023) / 1024 ))
read_only() { in_tmpfs "$1" "$((demo_kb + 1024))k" 1; }
full_disk() { in_tmpfs "$1" "$((demo_kb + 16))k" 0; }
run_case read_only 5 'Runtime error 5 at 1E9B:0276.' no_file read_only
run_case full_disk 101 'Runtime error 101 at 1E9B:0173.' no_file full_disk

[ "$failures" = 0 ] || { echo "$failures case(s) failed"; exit 1; }
