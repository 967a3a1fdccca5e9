#!/usr/bin/env bash
# ZELTO_VIDEO: a short scripted run written as a lossless video, held
# against the same run's shots and WAV recording (video_check), its streams
# and times as ffprobe reads them; the lossy kinds get their codecs; bad
# settings stop the start with a clear message.
# Usage: video_test.sh ZELTO_BINARY VIDEO_CHECK
set -uo pipefail
zelto=$1
check=$2
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
source "$here/../support/scratch_run.sh"
require_tools ffprobe
scratch_with_issue "$(dirname "$zelto")/zelto#3.dat"
cd "$work"
status=0
export ZELTO_HOST=headless ZELTO_MAX_FRAMES=5000
probe() { ffprobe -v error -of default=noprint_wrappers=1 "$@"; }

ZELTO_SCRIPT="$here/longplay.script" ZELTO_VIDEO=run.mkv ZELTO_AUDIO=run.wav "$zelto" > run.txt 2> run.err
code=$?
[ $code = 0 ] || { echo "the run ended with exit code $code"; cat run.err; status=1; }
[ -s run.err ] && { echo "the run wrote to standard error:"; cat run.err; status=1; }

streams=$(probe -show_entries stream=codec_type,codec_name,width,height,sample_rate,channels run.mkv)
expected='codec_name=zmbv
codec_type=video
width=1440
height=1080
codec_name=pcm_u8
codec_type=audio
sample_rate=44100
channels=2'
[ "$streams" = "$expected" ] || { echo "the streams are not ZMBV at 1440x1080 and the device's PCM:"; echo "$streams"; status=1; }

# Frame times: growing, each at a retrace end in milliseconds (video_check
# holds them against the retrace periods); the file lasts as long as the
# run, which a close request ends within a few seconds of the script.
times=$(probe -select_streams v -show_entries frame=pts_time run.mkv | sed 's/pts_time=//')
count=$(wc -l <<<"$times")
[ "$count" -ge 20 ] || { echo "only $count pictures"; status=1; }
sort -n -c <<<"$times" 2>/dev/null && [ "$(sort -n -u <<<"$times" | wc -l)" = "$count" ] ||
  { echo "the picture times do not grow"; status=1; }
duration=$(probe -show_entries format=duration run.mkv | sed 's/duration=//')
last=$(tail -n 1 <<<"$times")
awk -v d="$duration" -v l="$last" 'BEGIN { exit !(d >= 7 && d < 30 && d - l < 0.1) }' ||
  { echo "the video lasts $duration s, its last picture at $last s"; status=1; }

"$check" run.mkv run.wav logo.png menu.png list.png back.png || status=1

# The lossy kinds, at a size of their own, of the logo and its music.
printf 'wait 150\n' > short.script
for kind in "mp4 h264 aac" "webm vp9 opus"; do
  read -r ending video audio <<<"$kind"
  ZELTO_SCRIPT=short.script ZELTO_VIDEO="small.$ending" ZELTO_VIDEO_SIZE=960x720 "$zelto" > small.txt 2> small.err ||
    { echo "the .$ending run failed:"; cat small.err; status=1; }
  got=$(probe -show_entries stream=codec_name,width small.$ending | tr '\n' ' ')
  [ "$got" = "codec_name=$video width=960 codec_name=$audio " ] || { echo ".$ending holds $got"; status=1; }
done

# Bad settings: a clear message, exit code 2, no file left behind.
for setting in "ZELTO_VIDEO=run.avi|ZELTO_VIDEO must name a .mkv, .mp4 or .webm file, not 'run.avi'" \
               "ZELTO_VIDEO_SIZE=1440x1081|ZELTO_VIDEO_SIZE must be a 4:3 size" \
               "ZELTO_VIDEO_SIZE=640x480|ZELTO_VIDEO_SIZE must be a 4:3 size" \
               "ZELTO_VIDEO_THREADS=two|ZELTO_VIDEO_THREADS must be a whole number from 0 to 64, not 'two'"; do
  IFS='|' read -r assignment message <<<"$setting"
  env ZELTO_VIDEO=bad.mkv "$assignment" ZELTO_SCRIPT="$here/longplay.script" "$zelto" > bad.txt 2> bad.err
  code=$?
  [ $code = 2 ] && grep -qF "$message" bad.err || { echo "$assignment: exit code $code, said: $(cat bad.err)"; status=1; }
done
[ -e bad.mkv ] && { echo "a refused start left bad.mkv"; status=1; }
[ $status = 0 ] && echo "the video holds the run's pictures, times and sound"
exit $status
