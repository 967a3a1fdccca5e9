#!/usr/bin/env bash
# The rooms check itself: copies of the tree with one fault planted each
# must fail, naming the fault; the untouched copy must pass.
set -uo pipefail
check=${1:?usage: platform_rooms_catches_test.sh CHECK SOURCE_TREE}
top=${2:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fresh() {
  rm -rf "$tmp/tree"
  mkdir -p "$tmp/tree"
  cp -r "$top/src" "$top/tools" "$top/bench" "$tmp/tree/"
}
fresh
"$check" "$tmp/tree" >/dev/null || { echo "the untouched tree fails"; exit 1; }

cases=(
  "src/platform/machine/clock.cpp|#include \"platform/hosts/hosts.h\"|the machine includes a host, the harness or the system"
  "src/platform/machine/video.cpp|#include <unistd.h>|the machine reaches the host system"
  "src/platform/machine/xms.cpp|#include <SDL.h>|the machine reaches the host system"
  "src/platform/machine/keyboard.cpp|#include \"platform/system/system.h\"|the machine includes a host, the harness or the system"
  "src/platform/machine/machine.h|#include \"platform/dos_files.h\"|the machine includes a header of the system"
  "src/platform/system/console.cpp|#include \"platform/harness/script.h\"|the system's services include a host or the harness"
  "tools/mkissue/main.cpp|#include \"platform/system/system.h\"|outside the platform, an include of its inside"
  "src/platform/harness/script.cpp|#include \"platform/hosts/hosts.h\"|the harness includes a host"
  "src/platform/harness/video_recording.cpp|#include <libavcodec/avcodec.h>|FFmpeg outside the video file"
  "src/platform/hosts/sdl/sdl_host.cpp|#include <libavformat/avformat.h>|FFmpeg outside the video file"
  "src/platform/hosts/headless/headless_host.cpp|#include \"platform/hosts/sdl/sdl_host.h\"|host headless includes another host"
  "src/gfx/palette.cpp|#include \"platform/machine/machine.h\"|outside the platform, an include of its inside"
  "tools/mkissue/issue_export.cpp|#include \"platform/harness/capture.h\"|outside the platform, an include of its inside"
)
status=0
for c in "${cases[@]}"; do
  IFS='|' read -r file line message <<<"$c"
  fresh
  echo "$line" >>"$tmp/tree/$file"
  if out=$("$check" "$tmp/tree"); then
    echo "not caught: $line in $file"
    status=1
  elif ! grep -qF "$message" <<<"$out"; then
    echo "caught without '$message': $out"
    status=1
  fi
done
[ $status = 0 ] && echo "the rooms check names every planted fault"
exit $status
