#!/usr/bin/env bash
# The rooms of src/platform and who may enter them:
#
# - machine/ (the emulated PC) includes only the platform's device headers
#   and machine/; it reaches neither SDL nor libpng nor the operating
#   system, nor the headers of the operating system's services (console.h,
#   dos_files.h, process.h, run_error.h), only its host through Host;
# - system/ (the operating system's services) includes the machine and the
#   platform's headers, never a host or the harness;
# - harness/ includes the machine and the system's services, never a host;
# - the FFmpeg libraries are reached only from harness/video_file.cpp;
# - hosts/ includes anything of the platform, and one host's folder never
#   includes another host's;
# - nothing outside src/platform includes a header of machine/, harness/
#   or hosts/: the program, the tools and the benchmarks use the headers in
#   src/platform itself (the devices, process.h, host.h, embed.h). The unit tests
#   drive the machine directly and may.
#
# Any file that breaks a rule fails this test with the offending lines.
set -uo pipefail
top=${1:?usage: platform_rooms_test.sh SOURCE_TREE}
cd "$top" || exit 2
status=0
fail() {
  echo "$1"
  echo "$2"
  status=1
}

include_of() { grep -rnE --include='*.cpp' --include='*.h' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]$1" "${@:2}"; }

found=$(include_of 'platform/(hosts|harness|system)/' src/platform/machine)
[ -n "$found" ] && fail "the machine includes a host, the harness or the system's services:" "$found"

found=$(include_of 'platform/(console|dos_files|process|run_error)\.h' src/platform/machine)
[ -n "$found" ] && fail "the machine includes a header of the system's services:" "$found"

found=$(include_of 'platform/(hosts|harness)/' src/platform/system)
[ -n "$found" ] && fail "the system's services include a host or the harness:" "$found"

os='(SDL[^>"]*|png\.h|unistd\.h|fcntl\.h|dirent\.h|signal\.h|csignal|cstdlib|stdlib\.h|cstdio|stdio\.h|ctime|time\.h|fstream|filesystem|sys/[^>"]*|pthread\.h)[>"]'
found=$(include_of "$os" src/platform/machine)
[ -n "$found" ] && fail "the machine reaches the host system:" "$found"

found=$(include_of '(libav[a-z]*|libsw[a-z]*)/' src tools bench | grep -v '^src/platform/harness/video_file\.cpp:' || true)
[ -n "$found" ] && fail "FFmpeg outside the video file:" "$found"

found=$(include_of 'platform/hosts/' src/platform/harness)
[ -n "$found" ] && fail "the harness includes a host:" "$found"

for host in src/platform/hosts/*/; do
  name=$(basename "$host")
  found=$(include_of "platform/hosts/[^/\"]+/" "$host" | grep -vE "include[[:space:]]*[<\"]platform/hosts/$name/" || true)
  [ -n "$found" ] && fail "host $name includes another host:" "$found"
done

found=$(include_of 'platform/(machine|hosts|harness|system)/' src tools bench | grep -v '^src/platform/' || true)
[ -n "$found" ] && fail "outside the platform, an include of its inside:" "$found"

[ $status = 0 ] && echo "the platform's rooms keep to themselves"
exit $status
