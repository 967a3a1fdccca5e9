#!/usr/bin/env bash
# The README's headless tour (scripts/tour.script) written as a lossless
# video (ZELTO_VIDEO=tour.mkv), against the tour's real duration (the goal:
# at most a quarter of it, on one core: the lossless encoder has no
# threads) and against the ffmpeg command encoding the same frames, piped
# to it raw (uncompressed palette pictures in NUT), with the same codec and
# settings. Music on, as the tour plays it. The same tour without a video
# shows what the reader itself costs. Use a Release build; on a shared
# machine the figures are noisy.
# Usage: longplay.sh ZELTO DEMO_DATA_FILE
set -uo pipefail
zelto=$(realpath "$1")
demo=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
script="$here/../../scripts/tour.script"
for tool in ffmpeg ffprobe; do command -v $tool > /dev/null || { echo "$tool is missing"; exit 1; }; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$demo" "$work/zelto#3.dat"
cd "$work"
export ZELTO_HOST=headless ZELTO_MAX_FRAMES=20000 ZELTO_SCRIPT="$script"

# measure NAME COMMAND...: wall and processor seconds (user + system) of
# COMMAND into $wall and $cpu.
measure() {
  local name=$1
  shift
  /usr/bin/time -f '%e %U %S' -o time.txt "$@" > "$name.log" 2>&1 || { echo "$name failed:"; cat "$name.log"; exit 1; }
  read -r wall user system < time.txt
  cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

measure plain "$zelto"
echo "the tour without a video: ${wall} s, ${cpu} s of processor"

measure video env ZELTO_VIDEO_THREADS=1 ZELTO_VIDEO=tour.mkv "$zelto"
ours_wall=$wall ours_cpu=$cpu
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 tour.mkv)
frames=$(ffprobe -v error -count_packets -select_streams v -show_entries stream=nb_read_packets -of csv=p=0 tour.mkv)
# The same frames (only the changed ones, as the video holds them), raw,
# into the ffmpeg command with the codec's settings of ZELTO_VIDEO.
ffmpeg -v error -i tour.mkv -map 0:v -fps_mode passthrough -c:v rawvideo -f nut - |
  /usr/bin/time -f '%e %U %S' -o peer.txt ffmpeg -v error -y -f nut -i - -fps_mode passthrough \
    -c:v zmbv -g 300 -keyint_min 300 -compression_level 1 -me_range 1 -threads 1 peer.mkv ||
  { echo "the ffmpeg command failed"; exit 1; }
read -r peer_wall peer_user peer_system < peer.txt
peer_cpu=$(awk -v u="$peer_user" -v s="$peer_system" 'BEGIN { printf "%.2f", u + s }')
echo "$frames frames for $duration s of video"
echo "  ZELTO_VIDEO:    ${ours_wall} s ($(ratio "$ours_wall" "$duration") of the duration; goal 0.25), ${ours_cpu} s of processor"
echo "  ffmpeg (pipe):  ${peer_wall} s ($(ratio "$peer_wall" "$duration") of the duration), ${peer_cpu} s of processor (the encoding command alone)"
echo "  ZELTO_VIDEO / ffmpeg: $(ratio "$ours_wall" "$peer_wall") of the time, $(ratio "$ours_cpu" "$peer_cpu") of the processor"
