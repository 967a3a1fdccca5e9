#!/usr/bin/env bash
# Builds the demo issue a second time, from scratch, into a fresh directory:
# pictures, modules, ANSI texts and the data file. The result must be the
# same bytes as the build's own zelto#3.dat.
# Usage: rebuild_demo_issue.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for picture in zltlogo deepsp twintow image; do
  "$build/zelto-art" picture "$picture.gif" "$work/$picture.gif"
done
"$build/zelto-art" menu "$work/face.gif" "$work/button_images.cpp"
for song in loft happy; do
  "$build/zelto-s3m" "$source/content/music/$song.song" "$work/$song.s3m"
done
"$build/zelto-ansi" "$source/content/ansi" "$work"
"$build/mkissue" build "$source/content/zelto3.manifest" --assets "$work" -o "$work/zelto#3.dat"
for file in zltlogo.gif face.gif deepsp.gif twintow.gif image.gif loft.s3m happy.s3m grpinfo1.ans grpinfo2.ans; do
  cmp "$build/content/$file" "$work/$file"
done
cmp "$build/generated/button_images.cpp" "$work/button_images.cpp"
cmp "$build/zelto#3.dat" "$work/zelto#3.dat"
echo "the demo issue is the same on a second build"
