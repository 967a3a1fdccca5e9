#!/bin/sh
# mkissue check on the demo issue the build made; skipped (exit 77) while
# the demo issue has not been built.
# Usage: check_demo_issue.sh MKISSUE ISSUE_FILE
mkissue=$1
issue=$2
if [ ! -f "$issue" ]; then
  echo "the demo issue $issue has not been built: skipped"
  exit 77
fi
exec "$mkissue" check "$issue"
