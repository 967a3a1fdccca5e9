#!/usr/bin/env bash
# The console writes in the character set of the user's locale: in a KOI8-R
# locale the echoed parameter comes out in KOI8-R; in a UTF-8 locale and in the C locale, in UTF-8.
# Usage: console_locale_test.sh ZELTO
set -uo pipefail
zelto=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v localedef > /dev/null || { echo "localedef is missing"; exit 1; }
# A locale of the test's own, in a folder of its own (LOCPATH).
localedef -i ru_RU -f KOI8-R "$work/ru_RU.KOI8-R" 2> "$work/localedef.txt" ||
  { echo "cannot make a KOI8-R locale:"; cat "$work/localedef.txt"; exit 1; }
cd "$work"
status=0
echoed() { printf 'What`s da fuck is diz? :%s! =E~ \n' "$1"; }
run() { env -u LC_ALL -u LC_CTYPE "$@" ZELTO_HOST=headless "$zelto" 'звук' 2> stderr.txt | head -n 1; }
[ "$(run LOCPATH="$work" LANG=ru_RU.KOI8-R | od -An -tx1)" = "$(echoed 'звук' | iconv -f UTF-8 -t KOI8-R | od -An -tx1)" ] ||
  { echo "KOI8-R: $(run LOCPATH="$work" LANG=ru_RU.KOI8-R | od -c | head -3)"; status=1; }
for lang in C.UTF-8 C; do
  [ "$(run LANG=$lang)" = "$(echoed 'звук')" ] || { echo "$lang: $(run LANG=$lang)"; status=1; }
done
exit $status
