#!/usr/bin/env bash
# The Debian source package (debian/, debhelper): built with
# dpkg-buildpackage -us -uc without a network, from copies of the tree in
# two folders of different names; the two builds' binary packages must be
# byte for byte the same (no build path, time or order of the build in
# them), lintian must find nothing to say of the source package or the
# binary one, and the programs carry the hardening of dpkg-buildflags
# (position-independent, read-only relocations bound at start, stack
# protector, fortified calls).
# It builds the whole project twice, so it runs only on its own label
# (ctest -L package; scripts/test.sh runs it).
# Usage: debian_package_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
for tool in dpkg-buildpackage dh lintian readelf; do
  command -v "$tool" > /dev/null || { echo "$tool is missing (scripts/setup-debian.sh test)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "$*"; status=1; }

# The tree as git knows it (the tracked files, as they are now).
copy_tree() {
  mkdir -p "$1"
  if git -C "$source_dir" rev-parse --git-dir > /dev/null 2>&1; then
    git -C "$source_dir" ls-files -z | (cd "$source_dir" && tar --null -T - -cf -) | tar -xf - -C "$1"
  else
    (cd "$source_dir" && tar --exclude='./build*' -cf - .) | tar -xf - -C "$1"
  fi
}

# Without a network where a namespace of its own can be made.
offline=()
unshare -rn true 2> /dev/null && offline=(unshare -rn)
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

build() {
  local dir=$1
  copy_tree "$dir/zelto"
  (cd "$dir/zelto" && DEB_BUILD_OPTIONS="parallel=$jobs" "${offline[@]}" dpkg-buildpackage -us -uc > "$dir/build.log" 2>&1) ||
    { fail "dpkg-buildpackage in $dir failed:"; tail -30 "$dir/build.log"; return 1; }
}

build "$work/first" || exit 1
build "$work/second-build-folder" || exit 1

deb=$(cd "$work/first" && ls zelto_*.deb)
[ -n "$deb" ] || { echo "no binary package was made"; exit 1; }
for file in $(cd "$work/first" && ls *.deb *.dsc *.tar.*); do
  cmp -s "$work/first/$file" "$work/second-build-folder/$file" ||
    fail "$file differs between the two builds: $(cmp "$work/first/$file" "$work/second-build-folder/$file")"
done

# lintian on the source package and the binary one.
lintian --fail-on error,warning "$work/first"/*.dsc "$work/first/$deb" > "$work/lintian.log" 2>&1 ||
  { fail "lintian:"; cat "$work/lintian.log"; }

# The hardening, read from the programs.
dpkg-deb -x "$work/first/$deb" "$work/unpacked"
for program in zelto mkissue; do
  binary="$work/unpacked/usr/games/$program"
  [ -f "$binary" ] || { fail "no usr/games/$program in the package"; continue; }
  # Read whole first: grep -q would end the pipe early (pipefail).
  header=$(readelf -h "$binary") dynamic=$(readelf -d "$binary") segments=$(readelf -lW "$binary")
  symbols=$(readelf -sW --dyn-syms "$binary")
  grep -q 'Type:.*DYN' <<< "$header" || fail "$program is not position-independent"
  grep -qE 'BIND_NOW|FLAGS.*NOW' <<< "$dynamic" || fail "$program is not bound at start (BIND_NOW)"
  grep -q GNU_RELRO <<< "$segments" || fail "$program has no read-only relocations (RELRO)"
  grep -q __stack_chk_fail <<< "$symbols" || fail "$program has no stack protector"
  grep -qE '__[a-z]+_chk@' <<< "$symbols" || fail "$program has no fortified calls"
  if strings "$binary" | grep -F "$work" > /dev/null; then fail "$program holds the build folder's path"; fi
done
[ "$status" = 0 ] && echo "the source package builds twice to the same bytes, lintian-clean and hardened"
exit $status
