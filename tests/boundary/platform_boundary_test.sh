#!/usr/bin/env bash
# Only src/platform reaches the host: SDL, libxmp, FFmpeg, the operating system's
# headers and the C library's process, environment and file calls. Any such
# use anywhere else in src/ fails this test with the offending lines.
set -uo pipefail
src=${1:?usage: platform_boundary_test.sh SRC_DIR}
cd "$src" || exit 2

headers='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL[^>"]*|xmp\.h|libav[a-z]*/[^>"]*|libsw[a-z]*/[^>"]*|unistd\.h|fcntl\.h|dirent\.h|signal\.h|csignal|cstdlib|stdlib\.h|fstream|filesystem|sys/[^>"]*|pthread\.h|dlfcn\.h|termios\.h|pty\.h)[>"]'
calls='(^|[^[:alnum:]_:.>])(std::)?(fopen|freopen|getenv|setenv|signal|exit|_exit|abort|system|popen|remove|rename|tmpfile)[[:space:]]*\('

found=$(grep -rnE --include='*.cpp' --include='*.h' -e "$headers" -e "$calls" . | grep -v '^\./platform/' || true)
if [ -n "$found" ]; then
  echo "host access outside src/platform:"
  echo "$found"
  exit 1
fi
echo "src/ reaches the host only through src/platform"
