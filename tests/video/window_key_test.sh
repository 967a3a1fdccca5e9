#!/usr/bin/env bash
# The window's recording keys on a virtual X server: Ctrl+Alt+F5 starts a
# video (the title says so) under the first free name, passing a name that
# is a link; Ctrl+Shift+F5 ends it, and the
# video plays (ffprobe reads its pictures and sound) and its input script
# replays headless. The link and what it points to are left alone.
# Usage: window_key_test.sh ZELTO_BINARY
set -uo pipefail
zelto=$(realpath "$1")
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../support/scratch_run.sh"
source "$here/../support/x_server.sh"
require_tools ffprobe xdotool setxkbmap
scratch_with_issue "$(dirname "$zelto")/zelto#3.dat"
cd "$work" || { echo "cannot enter the work directory"; exit 1; }
echo "not a video" > target.txt
ln -s target.txt zelto0001.mkv
cat > input.script <<'SCRIPT'
wait 200
key Space
wait 200
shot ready.png
wait 100000
SCRIPT
start_x_server 1024x768
export ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy
ZELTO_HOST=sdl ZELTO_SCRIPT=input.script ZELTO_MAX_FRAMES=20000 ZELTO_VIDEO_SIZE=960x720 "$zelto" \
  > console.txt 2> stderr.txt &
pid=$!
on_exit "kill $pid 2> /dev/null"
wait_for_png ready.png 120 || { echo "the reader never reached the menu"; cat stderr.txt; exit 1; }
wait_for_reader_window || exit 1
titled() { xdotool search --name "^$1\$" > /dev/null 2>&1; }
said() { grep -qF "$1" stderr.txt; }

# The X server would take Ctrl+Alt+F5 for itself (a switch to a console).
setxkbmap -option srvrkeys:none
xdotool key ctrl+alt+F5
wait_until 60 titled "zelto - recording zelto0002.mkv" || { echo "the title never said it records:"; cat stderr.txt; exit 1; }
# The other key that records, for desktops that keep Ctrl+Alt+F5.
xdotool key ctrl+shift+F5
wait_until 60 said "video zelto0002.mkv written, its input in zelto0002.script" ||
  { echo "the recording never ended:"; cat stderr.txt; exit 1; }
wait_until 60 titled zelto || { echo "the title still says it records"; exit 1; }
kill -TERM $pid
wait $pid
status=0
[ -L zelto0001.mkv ] && [ "$(cat target.txt)" = "not a video" ] || { echo "the link or its target was touched"; status=1; }
[ -e zelto0001.script ] && { echo "zelto0001.script was made beside a taken name"; status=1; }
streams=$(ffprobe -v error -show_entries stream=codec_name,width -of csv=p=0 zelto0002.mkv)
pictures=$(ffprobe -v error -count_packets -select_streams v -show_entries stream=nb_read_packets -of csv=p=0 zelto0002.mkv)
[ "$(head -n 1 <<<"$streams")" = "zmbv,960" ] && [ "${pictures:-0}" -ge 1 ] ||
  { echo "zelto0002.mkv does not play: $streams, $pictures pictures"; status=1; }
grep -q '^pcm' <<<"$streams" || { echo "zelto0002.mkv has no sound: $streams"; status=1; }
head -n 1 zelto0002.script | grep -qF "ZELTO_SCRIPT=zelto0002.script ZELTO_VIDEO=zelto0002.mkv" ||
  { echo "the script does not say how to make the video again:"; head -n 3 zelto0002.script; status=1; }
ZELTO_HOST=headless ZELTO_SCRIPT=zelto0002.script ZELTO_MAX_FRAMES=20000 "$zelto" > replay.txt 2> replay.err ||
  { echo "the script does not replay headless:"; cat replay.err; status=1; }
[ $status = 0 ] && echo "the key records a video that plays, and its input"
exit $status
