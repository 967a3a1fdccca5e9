#!/usr/bin/env bash
# Installs the build into a scratch stage and checks what lands where, that
# the launcher starts the reader in the user's own folder, that the manual
# pages keep up with the README's tables, and that the Debian package holds
# the same files and names its libraries.
set -euo pipefail
build=$(cd "${1:?usage: install_test.sh BUILD_DIR SOURCE_DIR LIBRARY...}" && pwd)
source=$(cd "${2:?}" && pwd)
# The Debian packages of the libraries the build links (SDL2 only with the
# window).
libraries=("${@:3}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR="$scratch/stage" cmake --install "$build" --prefix /usr > /dev/null
staged="$scratch/stage/usr"
for f in bin/zelto bin/mkissue bin/zelto-launch "share/zelto/zelto#3.dat" share/man/man6/zelto.6 \
         share/man/man1/mkissue.1 share/applications/zelto.desktop share/icons/hicolor/48x48/apps/zelto.png \
         share/icons/hicolor/256x256/apps/zelto.png; do
  [ -e "$staged/$f" ] || fail "$f not installed"
done
cmp -s "$staged/share/zelto/zelto#3.dat" "$build/zelto#3.dat" || fail "installed issue differs from the built one"
grep -q '^Exec=zelto-launch$' "$staged/share/applications/zelto.desktop" || fail "desktop entry does not run the launcher"

# The launcher makes the user's folder with a copy of the issue and runs
# there; nothing is written into the install tree.
home="$scratch/home"
mkdir -p "$home"
before=$(find "$scratch/stage" | sort | md5sum)
out=$(cd / && HOME="$home" ZELTO_BACKEND=headless "$staged/bin/zelto-launch" 2>&1) || fail "launcher run failed: $out"
echo "$out" | grep -q 'Free XmsMem' || fail "the reader did not run to its shutdown: $out"
data="$home/.local/share/zelto"
cmp -s "$data/zelto#3.dat" "$build/zelto#3.dat" || fail "the user's folder has no copy of the issue"
[ "$(find "$scratch/stage" | sort | md5sum)" = "$before" ] || fail "the run wrote into the install tree"
# XDG_DATA_HOME is honoured, and an existing issue is kept.
echo keep > "$scratch/own.dat"
mkdir -p "$scratch/xdg/zelto" && cp "$scratch/own.dat" "$scratch/xdg/zelto/zelto#3.dat"
(cd / && HOME="$home" XDG_DATA_HOME="$scratch/xdg" ZELTO_BACKEND=headless "$staged/bin/zelto-launch" > /dev/null 2>&1) || true
cmp -s "$scratch/xdg/zelto/zelto#3.dat" "$scratch/own.dat" || fail "the launcher replaced an existing issue"

# Every environment variable of the README's table is in the manual page.
for variable in $(grep -o '^| `ZELTO_[A-Z_]*' "$source/README.md" | grep -o 'ZELTO_[A-Z_]*' | sort -u); do
  grep -q "$variable" "$source/docs/man/zelto.6" || fail "zelto.6 does not describe $variable"
done
for command in $(grep -o '^mkissue [a-z]*' "$source/docs/mkissue.md" | awk '{print $2}' | sort -u); do
  grep -q "^.B mkissue $command" "$source/docs/man/mkissue.1" || fail "mkissue.1 does not describe '$command'"
done

# The Debian package.
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" > /dev/null) || fail "cpack failed"
deb=$(ls "$scratch"/deb/zelto_*.deb)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/zelto ./usr/bin/zelto-launch "./usr/share/zelto/zelto#3.dat" ./usr/share/applications/zelto.desktop; do
  echo "$contents" | grep -qF "$f" || fail "package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in "${libraries[@]}"; do
  echo "$depends" | grep -q "$lib" || fail "package does not depend on $lib: $depends"
done
echo "install, launcher, manual pages and package: ok"
