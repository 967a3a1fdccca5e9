# A virtual X server of the test's own and what the window tests wait for on
# it. Source scratch_run.sh first.

# start_x_server WIDTHxHEIGHT [OPTION...]: starts Xvfb (with the options)
# on a display number the server picks itself (-displayfd), so that tests
# running side by side never share or race for one, and sets DISPLAY to it;
# the server stops when the test ends.
start_x_server() {
  require_tools Xvfb xdotool xwininfo xwd
  local number_file size=$1
  shift
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp "$@" 3> "$number_file" > /dev/null 2>&1 &
  x_server=$!
  on_exit "kill $x_server 2> /dev/null; rm -f '$number_file'"
  # The number is written once the server listens.
  wait_until 60 grep -q '^[0-9][0-9]*$' "$number_file" || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$(head -n 1 "$number_file")"
}

# window_geometry WINDOW: "X Y WIDTH HEIGHT" of a mapped window, nothing
# while it is not viewable.
window_geometry() {
  local info
  info=$(xwininfo -id "$1" 2> /dev/null) || return 1
  grep -q "Map State: IsViewable" <<< "$info" || return 1
  local field
  for field in "Absolute upper-left X" "Absolute upper-left Y" Width Height; do
    sed -n "s/.*$field: *//p" <<< "$info"
  done | paste -sd ' '
}

# wait_for_reader_window: sets $window to the reader's window once it is
# mapped and its geometry has held for three looks in a row, and $geometry
# to that geometry.
wait_for_reader_window() {
  find_window() { window=$(xdotool search --name '^zelto$' 2> /dev/null | head -n 1) && [ -n "$window" ]; }
  wait_until 120 find_window || { echo "the reader's window never appeared"; return 1; }
  wait_for_settled_geometry
}

# wait_for_settled_geometry: $geometry once $window's geometry has held for
# three looks in a row.
wait_for_settled_geometry() {
  local held=0 last=""
  settled() {
    local now
    now=$(window_geometry "$window") || { held=0; return 1; }
    if [ "$now" = "$last" ]; then held=$((held + 1)); else held=0 last=$now; fi
    [ $held -ge 2 ]
  }
  wait_until 60 settled || { echo "the window never settled (last at '$last')"; return 1; }
  geometry=$last
}

# wait_for_geometry EXPECTED: waits until $window has the geometry
# "X Y WIDTH HEIGHT" and keeps it; fails with the last one seen.
wait_for_geometry() {
  has_geometry() { [ "$(window_geometry "$window")" = "$1" ]; }
  wait_until 60 has_geometry "$1" && wait_for_settled_geometry && [ "$geometry" = "$1" ]
}

# stop_x_server: stops the server start_x_server started last.
stop_x_server() {
  kill "$x_server" 2> /dev/null
  wait "$x_server" 2> /dev/null
}

# newest_whole_dump: the newest dump live-*.dmp (a script's, in the current
# folder) of the 640x480 screen written whole (its size says both).
newest_whole_dump() {
  local dump
  for dump in $(ls -r live-*.dmp 2> /dev/null); do
    [ "$(stat -c %s "$dump")" = $((9 + 5 * 65536 + 768)) ] && { echo "$dump"; return 0; }
  done
  return 1
}
