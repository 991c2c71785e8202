#!/usr/bin/env bash
# Checks that README.md's list of what does not work yet names exactly the
# stand-in files of the tree (*_standin.h, *_standin.cpp): every file the
# README names exists, and every stand-in file is named. Run by ctest (test
# readme_standins) from `make test`.
set -euo pipefail
src=${1:-.}
cd "$src"
listed=$(grep -oE '[A-Za-z0-9_./-]+_standin\.(h|cpp)' README.md | sort -u || true)
present=$(find . \( -name '.git' -o -name 'build*' \) -prune -o -type f \
  \( -name '*_standin.h' -o -name '*_standin.cpp' \) -print | sed 's|^\./||' | sort -u)
missing=$(comm -13 <(echo "$listed") <(echo "$present") | sed '/^$/d')
stale=$(comm -23 <(echo "$listed") <(echo "$present") | sed '/^$/d')
status=0
if [ -n "$missing" ]; then
  echo "Stand-in files that README.md does not list under what does not work yet:"
  echo "$missing" | sed 's/^/  /'
  status=1
fi
if [ -n "$stale" ]; then
  echo "README.md lists stand-in files that do not exist:"
  echo "$stale" | sed 's/^/  /'
  status=1
fi
[ $status -eq 0 ] && echo "README.md names the $(echo "$present" | sed '/^$/d' | wc -l) stand-in files."
exit $status
