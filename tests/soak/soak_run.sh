#!/usr/bin/env bash
# One soak run: a seeded script of restless input played against the
# headless reader on an issue, and the invariants every run must keep:
#   - it ends by itself with exit code 0 (Esc, the exit button or the close
#     request at the end of the script), with no sanitizer report;
#   - no extracted picture or module is left in the directory, and nothing
#     but saved articles (named as the catalogue names them) is added;
#   - the data file is unchanged, and nothing outside the directory is
#     touched;
#   - every saved article holds exactly the bytes SAVED_ARTICLE makes for
#     its name from the data file (the viewer's lines of that text);
#   - with DUMPS, a second run of the same seed writes the same dumps, the
#     same files, the same console output and the same WAV of the music.
# Usage: soak_run.sh ZELTO SOAK SAVED_ARTICLE ISSUE SEED FRAMES [DUMPS]
set -uo pipefail
zelto=$1 soak=$2 oracle=$3 issue=$4 seed=$5 frames=$6 dumps=${7:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "soak seed $seed ($frames frames): $*"; exit 1; }

# Article file names of the catalogue, and the files the directory starts with.
articles='^(editoral|scenenwz|kestrel|mirka|ozzlo|anime|demoscf|gw|talk|save|scr|e97comts|compinfo|bfg97res|lightwav|c--|begd#2|mandel|pas#2|asm#3|wrtvga|letters|adverts|e-mail|www|messages|credits)\.txt$'

run() {
  local dir=$1
  mkdir -p "$dir/outside/run"
  cp "$issue" "$dir/outside/run/zelto#3.dat"
  echo sentinel > "$dir/outside/sentinel"
  local args=("$seed" "$frames")
  [ "$dumps" -gt 0 ] && args+=(--dumps "$dumps")
  "$soak" "${args[@]}" > "$dir/input.script" 2> /dev/null || fail "cannot write the script"
  find "$dir/outside" -printf '%p %s %T@\n' | grep -v '/run' | sort > "$dir/outside.before"
  (cd "$dir/outside/run" && ZELTO_HOST=headless ZELTO_SCRIPT="$dir/input.script" ZELTO_AUDIO="$dir/music.wav" \
    ZELTO_MAX_FRAMES=$((frames + 2000)) ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    timeout -k 10 600 "$zelto" > "$dir/console.txt" 2> "$dir/stderr.txt")
  local code=$?
  [ "$code" -eq 0 ] || fail "exit code $code; $(tail -5 "$dir/stderr.txt")"
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$dir/stderr.txt"; then
    fail "sanitizer report: $(head -20 "$dir/stderr.txt")"
  fi
  cmp -s "$issue" "$dir/outside/run/zelto#3.dat" || fail "the data file changed"
  find "$dir/outside" -printf '%p %s %T@\n' | grep -v '/run' | sort > "$dir/outside.after"
  cmp -s "$dir/outside.before" "$dir/outside.after" || fail "something outside the directory was touched"
  local f
  for f in "$dir/outside/run"/*; do
    local name=${f##*/}
    case "$name" in
      'zelto#3.dat' | soak-*.dmp) ;;
      *) [[ "$name" =~ $articles ]] || fail "left $name in the directory" ;;
    esac
  done
  for f in "$dir/outside/run"/*.txt; do
    [ -e "$f" ] || continue
    (cd "$dir/outside/run" && "$oracle" "${f##*/}") > "$dir/expected.txt" || fail "no saved form of ${f##*/}"
    cmp -s "$f" "$dir/expected.txt" || fail "${f##*/} is not what the viewer's lines give: $(cmp "$f" "$dir/expected.txt")"
  done
}

run "$work/a"
if [ "$dumps" -gt 0 ]; then
  run "$work/b"
  (cd "$work/a/outside/run" && ls) > "$work/a.files"
  (cd "$work/b/outside/run" && ls) > "$work/b.files"
  cmp -s "$work/a.files" "$work/b.files" || fail "the second run left other files: $(diff "$work/a.files" "$work/b.files" | tr '\n' ' ')"
  cmp -s "$work/a/console.txt" "$work/b/console.txt" || fail "the second run wrote other console output"
  [ -s "$work/a/music.wav" ] || fail "no music was recorded"
  cmp -s "$work/a/music.wav" "$work/b/music.wav" || fail "the second run played other music: $(cmp "$work/a/music.wav" "$work/b/music.wav")"
  for d in "$work/a/outside/run"/soak-*.dmp; do
    [ -e "$d" ] || continue
    cmp -s "$d" "$work/b/outside/run/${d##*/}" || fail "the second run differs at ${d##*/}"
  done
  for f in "$work/a/outside/run"/*.txt; do
    [ -e "$f" ] || continue
    cmp -s "$f" "$work/b/outside/run/${f##*/}" || fail "the second run saved ${f##*/} differently"
  done
fi
# The last dump's frame, compared as a number: past a million frames the
# names no longer sort as their frames do.
reached=0
for d in "$work/a/outside/run"/soak-*.dmp; do
  [ -e "$d" ] || continue
  frame=${d##*soak-}
  frame=$((10#${frame%.dmp}))
  [ "$frame" -gt "$reached" ] && reached=$frame
done
echo "soak seed $seed: script of $frames frames, ran past frame $reached, $(ls "$work/a/outside/run"/*.txt 2> /dev/null | wc -l) articles saved: ok"
