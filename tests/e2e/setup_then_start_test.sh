#!/usr/bin/env bash
# "-S" runs the sound setup dialog first: keys answer its five screens, the
# configuration file is written, and the start goes on to the menu. A
# following start without parameters reads that file and runs to its end.
# Usage: setup_then_start_test.sh ZELTO_BINARY
set -uo pipefail
zelto=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch_run.sh"
scratch_with_issue "$(dirname "$zelto")/zelto#3.dat"
cd "$work"
status=0

# Sound Blaster Pro, port 220h, IRQ 5, DMA 3, 44100 Hz. The keys wait in the
# buffer from the start; the long wait lets the dialog play out before the
# script's end asks the reader to close.
printf 'key 1\nkey 2\nkey 2\nkey 3\nkey 4\nwait 2200\nshot complete.png\nwait 400\n' > setup.script
ZELTO_HOST=headless ZELTO_SCRIPT=setup.script timeout -k 10 120 "$zelto" -S > setup.txt 2> setup.err
code=$?
[ $code = 0 ] || { echo "the setup run ended with exit code $code"; cat setup.txt setup.err; status=1; }
[ -s setup.err ] && { echo "the setup run wrote to standard error:"; cat setup.err; status=1; }
grep -q "^Free PicBuf....$" setup.txt || { echo "the setup run did not go on to the shutdown:"; cat setup.txt; status=1; }

printf '\x03\x00\x04\x00\x20\x02\x05\x00\x03\x00\x44\xac\x06\x00' > expected.cfg
if ! cmp -s expected.cfg 'ZELTO#3.CFG'; then
  echo "the configuration file is not the one the keys chose:"
  od -An -tx1 'ZELTO#3.CFG' 2>&1
  status=1
fi
cp 'ZELTO#3.CFG' written.cfg

ZELTO_HOST=headless timeout -k 10 120 "$zelto" > start.txt 2> start.err
code=$?
[ $code = 0 ] || { echo "the following start ended with exit code $code"; cat start.txt start.err; status=1; }
[ -s start.err ] && { echo "the following start wrote to standard error:"; cat start.err; status=1; }
grep -q "^  Thanx to all writers" start.txt || { echo "the following start did not reach the exit screen:"; cat start.txt; status=1; }
cmp -s written.cfg 'ZELTO#3.CFG' || { echo "the following start changed the configuration file"; status=1; }
[ "$(ls | grep -ci '^zelto#3\.cfg$')" = 1 ] || { echo "more than one configuration file:"; ls; status=1; }

if [ -n "${ZELTO_E2E_KEEP:-}" ]; then
  mkdir -p "$ZELTO_E2E_KEEP/setup_then_start"
  cp ./*.png "$ZELTO_E2E_KEEP/setup_then_start/" 2>/dev/null || true
fi
exit $status
