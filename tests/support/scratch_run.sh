# Set-up shared by the shell tests that run the reader in a scratch folder.
# Source it from a test script, then call the functions.

# require_tools TOOL...: ends the test with a failure when a tool is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" > /dev/null || { echo "$tool is missing"; exit 1; }
  done
}

# on_exit COMMAND: runs COMMAND when the test ends, before the commands
# given earlier (a program is stopped before its folder is removed).
exit_commands=()
on_exit() {
  exit_commands=("$1" "${exit_commands[@]}")
  trap 'for command in "${exit_commands[@]}"; do eval "$command"; done' EXIT
}

# scratch_with_issue ISSUE: makes the scratch folder $work, removed when the
# test ends, with a copy of ISSUE in it as zelto#3.dat.
scratch_with_issue() {
  [ -f "$1" ] || { echo "the demo issue $1 has not been built"; exit 1; }
  work=$(mktemp -d)
  on_exit 'rm -rf "$work"'
  cp "$1" "$work/zelto#3.dat"
}

# wait_until SECONDS COMMAND...: runs COMMAND until it succeeds, for at most
# SECONDS; fails when it never does. The timeouts are for a machine that has
# hung, not for one that is slow: nothing waits a fixed time instead.
wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
}

# whole_png FILE: FILE is there and a whole PNG (its last chunk, IEND,
# written).
whole_png() { [ -f "$1" ] && [ "$(tail -c 8 "$1" | head -c 4)" = IEND ]; }

# wait_for_png FILE SECONDS: waits until FILE is a whole PNG.
wait_for_png() { wait_until "$2" whole_png "$1"; }
