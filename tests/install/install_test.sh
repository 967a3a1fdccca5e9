#!/usr/bin/env bash
# Installs the build into a scratch stage and checks what lands where, the
# versions, the metainfo file, what the installed reader says where no issue
# is, that the launcher starts the reader in the user's own folder, that the
# manual pages keep up with the README's tables, and that the Debian package
# holds the same files, names its libraries and passes lintian.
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
for f in games/zelto games/zelto-launch games/mkissue "share/zelto/zelto#3.dat" share/man/man6/zelto.6.gz \
         share/man/man6/zelto-launch.6.gz share/man/man1/mkissue.1.gz share/applications/zelto.desktop \
         share/metainfo/org.example.zelto.metainfo.xml share/icons/hicolor/48x48/apps/zelto.png \
         share/icons/hicolor/256x256/apps/zelto.png share/doc/zelto/README.md share/doc/zelto/copyright \
         share/doc/zelto/changelog.gz; do
  [ -e "$staged/$f" ] || fail "$f not installed"
done
cmp -s "$staged/share/zelto/zelto#3.dat" "$build/zelto#3.dat" || fail "installed issue differs from the built one"
grep -q '^Exec=zelto-launch$' "$staged/share/applications/zelto.desktop" || fail "desktop entry does not run the launcher"
grep -q '^Exec=zelto-launch -S$' "$staged/share/applications/zelto.desktop" || fail "desktop entry has no sound setup"
version=$(sed -n 's/^project(zelto VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
for program in games/zelto games/zelto-launch games/mkissue; do
  out=$("$staged/$program" --version) || fail "$program --version failed"
  [ "$out" = "$(basename "$program") $version" ] || fail "$program --version says '$out'"
done
command -v appstreamcli > /dev/null || fail "appstreamcli is not installed (scripts/setup-debian.sh test)"
appstreamcli validate --no-net "$staged/share/metainfo/org.example.zelto.metainfo.xml" > "$scratch/appstream.log" 2>&1 ||
  fail "the metainfo file does not validate: $(cat "$scratch/appstream.log")"

# Started where no issue is, the installed reader names the installed one.
mkdir "$scratch/empty"
out=$(cd "$scratch/empty" && ZELTO_HOST=headless "$staged/games/zelto" 2>&1) || fail "the reader failed: $out"
expected="Error: File \"zelto#3.dat\" not found
The installed issue is $staged/share/zelto/zelto#3.dat: zelto-launch opens it in a folder of your own."
[ "$out" = "$expected" ] || fail "the reader without an issue says: $out"

# The launcher makes the user's folder with a copy of the issue and runs
# there; nothing is written into the install tree.
home="$scratch/home"
mkdir -p "$home"
before=$(find "$scratch/stage" | sort | md5sum)
out=$(cd / && HOME="$home" ZELTO_HOST=headless "$staged/games/zelto-launch" 2>&1) || fail "launcher run failed: $out"
echo "$out" | grep -q 'Free XmsMem' || fail "the reader did not run to its shutdown: $out"
data="$home/.local/share/zelto"
cmp -s "$data/zelto#3.dat" "$build/zelto#3.dat" || fail "the user's folder has no copy of the issue"
[ "$(find "$scratch/stage" | sort | md5sum)" = "$before" ] || fail "the run wrote into the install tree"
# XDG_DATA_HOME is honoured, and an existing issue is kept.
echo keep > "$scratch/own.dat"
mkdir -p "$scratch/xdg/zelto" && cp "$scratch/own.dat" "$scratch/xdg/zelto/zelto#3.dat"
(cd / && HOME="$home" XDG_DATA_HOME="$scratch/xdg" ZELTO_HOST=headless "$staged/games/zelto-launch" > /dev/null 2>&1) || true
cmp -s "$scratch/xdg/zelto/zelto#3.dat" "$scratch/own.dat" || fail "the launcher replaced an existing issue"
# After an upgrade (another installed issue) the user's copy is brought up
# to date when the user left it as it was made, and kept when they changed
# it.
launch() { (cd / && HOME="$home" ZELTO_HOST=headless "$staged/games/zelto-launch" > /dev/null 2>&1) || true; }
installed="$staged/share/zelto/zelto#3.dat"
cp "$installed" "$scratch/old.dat"
printf 'upgraded' | dd of="$installed" bs=1 seek=4 conv=notrunc status=none
launch
cmp -s "$data/zelto#3.dat" "$installed" || fail "the launcher did not bring an unchanged copy up to date"
printf 'mine' | dd of="$data/zelto#3.dat" bs=1 seek=4 conv=notrunc status=none
cp "$data/zelto#3.dat" "$scratch/changed.dat"
cp "$scratch/old.dat" "$installed"
launch
cmp -s "$data/zelto#3.dat" "$scratch/changed.dat" || fail "the launcher replaced a copy the user changed"
[ -z "$(find "$data" -name '*.new')" ] || fail "the launcher left a temporary in the user's folder"
[ "$(HOME="$home" "$staged/games/zelto-launch" --help | head -n 1)" = "Usage: zelto-launch [ZELTO-PARAMETER...]" ] ||
  fail "zelto-launch --help"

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
for f in ./usr/games/zelto ./usr/games/zelto-launch ./usr/games/mkissue "./usr/share/zelto/zelto#3.dat" \
         ./usr/share/applications/zelto.desktop ./usr/share/doc/zelto/copyright; do
  echo "$contents" | grep -qF "$f" || fail "package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in "${libraries[@]}"; do
  echo "$depends" | grep -q "$lib" || fail "package does not depend on $lib: $depends"
done
command -v lintian > /dev/null || fail "lintian is not installed (scripts/setup-debian.sh test)"
lintian --fail-on error,warning "$deb" > "$scratch/lintian.log" 2>&1 || fail "lintian: $(cat "$scratch/lintian.log")"
echo "install, launcher, manual pages and package: ok"
