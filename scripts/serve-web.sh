#!/usr/bin/env bash
# Serves the browser build (scripts/build-web.sh) on this machine only and
# prints its address.
#   scripts/serve-web.sh [PORT]     default 8022
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
site="$top/build-web/site"
port=${1:-8022}
[ -f "$site/index.html" ] || { echo "no site in $site: run scripts/build-web.sh first" >&2; exit 1; }
echo "zelto: http://localhost:$port/"
exec /usr/bin/python3 "$top/scripts/serve_site.py" "$site" "$port"
