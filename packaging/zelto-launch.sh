#!/bin/sh
# Starts the reader from a desktop menu. The reader works in its current
# directory (it extracts pictures and music there for a moment and writes
# saved articles and the sound settings there), so it runs in a folder of
# the user's own: $XDG_DATA_HOME/zelto, made on the first start with a copy
# of the installed demo issue.
set -eu
here=$(dirname "$(readlink -f "$0")")
share="$here/../share/zelto"
data="${XDG_DATA_HOME:-$HOME/.local/share}/zelto"
mkdir -p "$data"
# A link of the data file's name is left alone rather than written through.
if [ ! -e "$data/zelto#3.dat" ] && [ ! -L "$data/zelto#3.dat" ]; then
  cp "$share/zelto#3.dat" "$data/zelto#3.dat"
fi
cd "$data"
exec "$here/zelto" "$@"
