# Set-up shared by the shell tests that run the reader in a scratch folder.
# Source it from a test script, then call the functions.

# require_tools TOOL...: ends the test with a failure when a tool is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" > /dev/null || { echo "$tool is missing"; exit 1; }
  done
}

# scratch_with_issue ISSUE: makes the scratch folder $work, removed when the
# test ends, with a copy of ISSUE in it as zelto#3.dat.
scratch_with_issue() {
  [ -f "$1" ] || { echo "the demo issue $1 has not been built"; exit 1; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp "$1" "$work/zelto#3.dat"
}

# wait_for_png FILE SECONDS: waits until FILE is a whole PNG (its last chunk,
# IEND, written), for at most SECONDS; fails when it never is.
wait_for_png() {
  local end=$(($(date +%s) + $2))
  until [ -f "$1" ] && [ "$(tail -c 8 "$1" | head -c 4)" = IEND ]; do
    [ "$(date +%s)" -lt $end ] || return 1
    sleep 0.05
  done
}
