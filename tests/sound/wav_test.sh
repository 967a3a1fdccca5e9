#!/usr/bin/env bash
# A headless run with ZELTO_AUDIO records what the sound device played: the
# first track from the start, then, after a click on the second row of the
# music menu, the second track from its start, each sample as libxmp renders
# the module at the settings the device was given, scaled by the module's
# mixing volume unless the card (the UltraSound) mixes itself.
# Usage: wav_test.sh ZELTO WAV_CHECK DEMO_DATA_FILE MODULE_DIR
set -uo pipefail
zelto=$1
check=$2
demo=$3
modules=$4
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch_run.sh"
scratch_with_issue "$demo"
cat > "$work/input.script" <<'SCRIPT'
wait 140
key Space
wait 300
move 350 410
wait 3
click left
wait 120
move 100 230
wait 3
click left
wait 3
move 100 300
wait 200
key Esc
wait 60
SCRIPT
status=0
# Configuration words (none: detection) and the WAV format they give.
while read -r name words rate channels bits mixing; do
  rm -f "$work"/*.cfg "$work"/*.wav
  cp "$demo" "$work/zelto#3.dat"
  if [ "$words" != none ]; then
    for w in ${words//,/ }; do printf "\\x$(printf %02x $((w & 255)))\\x$(printf %02x $((w >> 8)))"; done > "$work/ZELTO#3.CFG"
  fi
  (cd "$work" && ZELTO_HOST=headless ZELTO_SCRIPT=input.script ZELTO_AUDIO=out.wav "$zelto" > console.txt 2>&1)
  if ! "$check" "$work/out.wav" "$modules/loft.s3m" "$modules/happy.s3m" "$rate" "$channels" "$bits" $mixing; then
    echo "$name: the recording is not the two tracks"; status=1
  fi
  for f in loft.s3m happy.s3m; do [ -e "$work/$f" ] && { echo "$name left $f behind"; status=1; }; done
done <<'CASES'
detected none 44100 2 8
sb16_mono_16bit 3,5,544,5,1,22050,9 22050 1 16
eight_khz_stereo_16bit 3,5,544,5,1,8000,10 8000 2 16
gravis_ultrasound 0,1,544,0,0,0,6 44100 2 8 card-mixes
CASES

# A recording that cannot be written whole (a full disk, a folder that is
# not there) is said on standard error and the run ends with exit code 74,
# though the reader itself ended well.
rm -f "$work"/*.cfg
cp "$demo" "$work/zelto#3.dat"
for target in /dev/full no/such/folder/out.wav; do
  [ "$target" = /dev/full ] && [ ! -w /dev/full ] && continue
  (cd "$work" && ZELTO_HOST=headless ZELTO_SCRIPT=input.script ZELTO_AUDIO=$target "$zelto" > console.txt 2> stderr.txt)
  code=$?
  [ "$code" = 74 ] || { echo "a lost recording to $target: exit $code, expected 74"; status=1; }
  grep -q "^zelto: .*sound recording.* $target" "$work/stderr.txt" ||
    { echo "a lost recording to $target was not said:"; cat "$work/stderr.txt"; status=1; }
done
exit $status
