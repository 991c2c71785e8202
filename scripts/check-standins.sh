#!/usr/bin/env bash
# Checks that README.md names exactly the stand-in files of the tree
# (*_standin.h, *_standin.cpp), the classes that stand in for features that
# do not work yet: every stand-in the README names exists, and every
# stand-in file is named. The README names a stand-in by its path without
# the extension (app/webtools/web_tool_standin: its .h and .cpp together) or
# by a file's whole name. Run by ctest (test readme_standins) from
# `make test`.
#
#   scripts/check-standins.sh [SOURCE_DIR]
set -euo pipefail
src=${1:-.}
cd "$src"
# What the README names, as paths without the extension.
listed=$(grep -oE '[A-Za-z0-9_./-]+_standin(\.(h|cpp))?\b' README.md | sed -E 's/\.(h|cpp)$//' | sort -u || true)
present=$(find . \( -name '.git' -o -name 'build*' \) -prune -o -type f \
  \( -name '*_standin.h' -o -name '*_standin.cpp' \) -print | sed -E 's|^\./||; s/\.(h|cpp)$//' | sort -u)
missing=$(comm -13 <(echo "$listed") <(echo "$present") | sed '/^$/d')
stale=$(comm -23 <(echo "$listed") <(echo "$present") | sed '/^$/d')
status=0
if [ -n "$missing" ]; then
  echo "Stand-ins that README.md does not name:"
  echo "$missing" | sed 's/^/  /'
  status=1
fi
if [ -n "$stale" ]; then
  echo "README.md names stand-ins that do not exist:"
  echo "$stale" | sed 's/^/  /'
  status=1
fi
[ $status -eq 0 ] && echo "README.md names the $(echo "$present" | sed '/^$/d' | wc -l) stand-ins."
exit $status
