#!/usr/bin/env bash
# Installs the Debian packages zelto needs: `setup-debian.sh run` what
# building and running the reader takes, `setup-debian.sh test` (the
# default) that and what the tests, the fuzzers, the benchmarks and the
# package checks take. No name is tied to one Debian release.
# Usage: setup-debian.sh [run|test]
set -euo pipefail
what=${1:-test}
run=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev libxmp-dev libpng-dev zlib1g-dev libgif-dev
  libavcodec-dev libavformat-dev libavutil-dev libswresample-dev
  console-setup-linux
)
test=(
  libgtest-dev libgmock-dev libbenchmark-dev libstb-dev
  xmp openmpt123 xvfb xauth x11-apps x11-utils x11-xkb-utils xdotool xfonts-base locales ffmpeg openbox
  clang clang-format libclang-rt-dev
  lintian appstream debhelper dpkg-dev
)
case "$what" in
  run) packages=("${run[@]}") ;;
  test) packages=("${run[@]}" "${test[@]}") ;;
  *) echo "usage: setup-debian.sh [run|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
