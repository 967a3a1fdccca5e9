#!/usr/bin/env bash
# Builds the browser version (scripts/build-web.sh) and runs its tests: the
# headless end-to-end suite on the WebAssembly program under node, and the
# page in headless chromium driven through chromedriver and in headless
# Firefox driven over WebDriver BiDi. Installs what they
# need from Debian first (with sudo when not run as root).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
packages=(emscripten dpkg-dev nodejs chromium chromium-driver python3-selenium firefox-esr python3-websocket pulseaudio)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
ZELTO_WEB_TESTS=1 "$top/scripts/build-web.sh"
cd "$top/build-web/wasm"
ctest --output-on-failure -j"$(nproc)" "$@"
