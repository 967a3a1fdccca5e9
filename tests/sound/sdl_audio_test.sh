#!/usr/bin/env bash
# The real window on a virtual X server with SDL's disk audio driver: the
# device opens at the detected settings and plays the first track from its
# start (the recording is checked against libxmp's own render, SDL's output
# file must fill). A device that will not open ends in the kit's error.
# Usage: sdl_audio_test.sh ZELTO WAV_CHECK DEMO_DATA_FILE MODULE_DIR
set -uo pipefail
zelto=$1
check=$2
demo=$3
modules=$4
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../support/scratch_run.sh"
source "$here/../support/x_server.sh"
scratch_with_issue "$demo"
start_x_server 1024x768
# The logo, the menu, then a close request at frame 400 leads out through
# the shutdown.
printf 'wait 120\nkey Space\n' > "$work/input.script"
# The X libraries keep allocations for the life of the process.
export ASAN_OPTIONS=detect_leaks=0
run() {
  (cd "$work" && env "$@" ZELTO_HOST=sdl ZELTO_SCRIPT=input.script \
     ZELTO_MAX_FRAMES=400 timeout -k 5 90 "$zelto" > console.txt 2> stderr.txt)
}
status=0

run SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sdl.raw" ZELTO_AUDIO=out.wav
code=$?
[ "$code" = 0 ] || { echo "exit code $code"; cat "$work/stderr.txt"; status=1; }
grep -q "Free PicBuf...." "$work/console.txt" || { echo "no shutdown lines:"; cat "$work/console.txt"; status=1; }
"$check" "$work/out.wav" "$modules/loft.s3m" - 44100 2 8 || status=1
[ "$(stat -c %s "$work/sdl.raw" 2>/dev/null || echo 0)" -gt 44100 ] || { echo "SDL's disk driver wrote no sound"; status=1; }
[ -e "$work/loft.s3m" ] && { echo "loft.s3m left behind"; status=1; }

# A configured Sound Blaster whose host device cannot open.
printf '\x03\x00\x05\x00\x20\x02\x05\x00\x01\x00\x44\xac\x06\x00' > "$work/ZELTO#3.CFG"
run SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/no/such/dir/sdl.raw"
code=$?
[ "$code" = 0 ] || { echo "exit code $code with a refused device"; status=1; }
grep -q "^MIDAS Error: Unable to open the sound device: ." "$work/console.txt" ||
  { echo "no kit error for a refused device:"; cat "$work/console.txt"; status=1; }
grep -q "Free" "$work/console.txt" && { echo "the shutdown ran after the kit's error"; status=1; }
[ -e "$work/loft.s3m" ] && { echo "loft.s3m left behind"; status=1; }
exit $status
