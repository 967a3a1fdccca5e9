#!/usr/bin/env bash
# Builds the reader for the browser into build-web/site/: the page, the
# WebAssembly program, its JavaScript and the demo issue. Everything comes
# from Debian 12: emscripten, and libxmp, libpng and zlib compiled with it
# from Debian's source packages (emscripten's own ports, which download, are
# not used). Also links build-web/wasm/zelto-node.js, the same program for
# node on the real file system, which the web test suite plays the
# end-to-end scripts against.
#   scripts/build-web.sh            everything that is missing or stale
#   ZELTO_WEB_JOBS=N                parallel jobs (default: the processors)
#   ZELTO_WEB_TESTS=1               also what the tests compare with
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build-web"
jobs=${ZELTO_WEB_JOBS:-$(nproc)}
# Debian's emscripten runs its JavaScript helpers with node's modules from
# Debian's own folder.
export NODE_PATH=/usr/share/nodejs
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

# The toolchain, and what extracts the source packages.
need=()
command -v emcc >/dev/null || need+=(emscripten)
command -v dpkg-source >/dev/null || need+=(dpkg-dev)
command -v node >/dev/null || need+=(nodejs)
if [ ${#need[@]} -gt 0 ]; then
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${need[@]}"
fi

# apt-get source needs a deb-src entry: the main archive's entry again, as
# source (a machine that has one already keeps it).
add_source_entry() {
  if grep -qrs '^ *deb-src\|^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then return; fi
  local entry=/etc/apt/sources.list.d/zelto-deb-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    awk 'BEGIN { RS = ""; ORS = "\n" } NR == 1' /etc/apt/sources.list.d/debian.sources |
      sed 's/^Types: deb$/Types: deb-src/' | $sudo tee "$entry" >/dev/null
  else
    printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm bookworm-updates' \
      'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' | $sudo tee "$entry" >/dev/null
  fi
  $sudo apt-get update -q
}

# One source package, unpacked with Debian's patches into src/NAME.
fetch_source() {
  local package=$1 name=$2
  [ -d "$out/src/$name" ] && return
  mkdir -p "$out/src"
  (cd "$out/src" && apt-get source -q --download-only "$package" && dpkg-source -x --skip-debianization ./"${package}"_*.dsc "$name")
}

deps="$out/deps"
build_zlib() {
  [ -f "$deps/lib/libz.a" ] && return
  fetch_source zlib zlib
  (cd "$out/src/zlib" && emconfigure ./configure --static --prefix="$deps" && emmake make -j"$jobs" libz.a &&
    emmake make install)
}
build_libpng() {
  [ -f "$deps/lib/libpng16.a" ] && return
  fetch_source libpng1.6 libpng
  (cd "$out/src/libpng" &&
    emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$deps" --disable-shared --enable-static \
      CPPFLAGS="-I$deps/include" LDFLAGS="-L$deps/lib" &&
    emmake make -j"$jobs" libpng16.la && emmake make install-libLTLIBRARIES install-pkgincludeHEADERS \
      install-nodist_pkgincludeHEADERS install-pkgconfigDATA)
  ln -sf libpng16 "$deps/include/libpng" 2>/dev/null || true
  [ -e "$deps/include/png.h" ] || ln -sf libpng16/png.h libpng16/pngconf.h libpng16/pnglibconf.h "$deps/include/"
}
build_libxmp() {
  [ -f "$deps/lib/libxmp.a" ] && return
  fetch_source libxmp libxmp
  (cd "$out/src/libxmp" &&
    emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$deps" --disable-shared --enable-static &&
    emmake make -j"$jobs" && emmake make install)
}

# The build-time tools (fonts, art and icons, mkissue, the demo issue) run natively;
# for the tests (ZELTO_WEB_TESTS=1, as scripts/test-web.sh sets) also the
# native reader and dump_check they compare with.
build_host() {
  local targets=(zelto_font_data zelto_art_data demo_issue zelto-art) tests=OFF
  if [ "${ZELTO_WEB_TESTS:-0}" = 1 ]; then
    targets+=(zelto dump_check)
    tests=ON
  fi
  cmake -S "$top" -B "$out/host" -DCMAKE_BUILD_TYPE=Release -DZELTO_BENCH=OFF -DZELTO_TESTS=$tests >/dev/null
  cmake --build "$out/host" -j"$jobs" --target "${targets[@]}"
}

build_wasm() {
  emcmake cmake -S "$top" -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release -DZELTO_HOST_BUILD="$out/host" \
    -DZELTO_WEB_DEPS="$deps" -DZELTO_WEB_SITE="$out/site" >/dev/null
  cmake --build "$out/wasm" -j"$jobs"
}

mkdir -p "$out"
add_source_entry
build_zlib
build_libpng
build_libxmp
build_host
build_wasm
echo "The site is in $out/site; scripts/serve-web.sh serves it."
