#!/usr/bin/env bash
# The README's headless tour (scripts/tour.script) written as a lossless
# video (ZELTO_VIDEO=tour.mkv), against the tour's real duration (the goal:
# at most a quarter of it) and against the ffmpeg command encoding the same
# frames from a raw pipe with the same codec and settings. Each is measured
# twice: with the encoder's threads as the machine has them, and with one
# thread (the encoder on one core). Music on, as the tour plays it. The
# same tour without a video shows what the reader itself costs. Use a
# Release build; on a shared machine the figures are noisy.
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

for threads in 0 1; do
  label=$([ $threads = 0 ] && echo "threads as the machine has" || echo "one thread")
  measure "video$threads" env ZELTO_VIDEO_THREADS=$threads ZELTO_VIDEO=tour$threads.mkv "$zelto"
  ours_wall=$wall ours_cpu=$cpu
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 tour$threads.mkv)
  frames=$(ffprobe -v error -count_packets -select_streams v -show_entries stream=nb_read_packets -of csv=p=0 tour$threads.mkv)
  # The same frames (only the changed ones, as the video holds them), raw,
  # into the ffmpeg command with the codec's settings of ZELTO_VIDEO.
  slices=$([ $threads = 1 ] && echo 4 || echo 24)
  ffmpeg -v error -i tour$threads.mkv -map 0:v -fps_mode passthrough -f rawvideo -pix_fmt bgr0 - |
    /usr/bin/time -f '%e %U %S' -o peer.txt ffmpeg -v error -y -f rawvideo -pix_fmt bgr0 -s 1440x1080 -r 70.086 -i - \
      -c:v ffv1 -level 3 -slices $slices -slicecrc 0 -g 1 -threads $threads peer.mkv ||
    { echo "the ffmpeg command failed"; exit 1; }
  read -r peer_wall peer_user peer_system < peer.txt
  peer_cpu=$(awk -v u="$peer_user" -v s="$peer_system" 'BEGIN { printf "%.2f", u + s }')
  echo "$label: $frames frames for $duration s of video"
  echo "  ZELTO_VIDEO:    ${ours_wall} s ($(ratio "$ours_wall" "$duration") of the duration; goal 0.25), ${ours_cpu} s of processor"
  echo "  ffmpeg (pipe):  ${peer_wall} s ($(ratio "$peer_wall" "$duration") of the duration), ${peer_cpu} s of processor (the encoding command alone)"
  echo "  ZELTO_VIDEO / ffmpeg: $(ratio "$ours_wall" "$peer_wall") of the time, $(ratio "$ours_cpu" "$peer_cpu") of the processor"
done
