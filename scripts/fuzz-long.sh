#!/usr/bin/env bash
# A long fuzzing run: each target (or the ones named) for SECONDS, default
# an hour. The corpus each gathers stays in the build's fuzz-corpus/ and
# is the start of the next run. It ends with a table of each target's
# executions and executions a second.
# Usage: fuzz-long.sh [SECONDS] [TARGET...]
set -euo pipefail
seconds=${1:-3600}
[ $# -gt 0 ] && shift
exec "$(dirname "$0")/fuzz-run.sh" "$seconds" "$@"
