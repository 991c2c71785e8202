#!/usr/bin/env bash
# The layer gate of the program: app/'s libraries stand in the order that
# app/CMakeLists.txt names once (set(QV_APP_LAYERS ...), bottom first), and
# each links and includes only the libraries before it. Fails on every
# `#include "app/<later>/..."` in a file of app/<earlier>/ and on every
# qv_<later> an app/<earlier>/CMakeLists.txt links, printing `path:line:
# ...` for each (paths relative to ROOT), and exits 1; prints one line and
# exits 0 when all is in order; exits 2 when the order cannot be read.
#
#   scripts/check-layers.sh          check this checkout
#   scripts/check-layers.sh ROOT     check the tree at ROOT (its app/ folder)
#
# `make test` runs it beside the format gate.
set -euo pipefail

root=${1:-"$(dirname "$0")/.."}
cd "$root"

if [ ! -f app/CMakeLists.txt ]; then
  echo "check-layers: no app/CMakeLists.txt under $root" >&2
  exit 2
fi

# The order: the words of set(QV_APP_LAYERS ...), which may span lines.
layers=()
read -r -a layers < <(
  sed 's/#.*//' app/CMakeLists.txt | tr '\n' ' ' |
    sed -n 's/.*set([[:space:]]*QV_APP_LAYERS[[:space:]]\([^)]*\)).*/\1/p') || true
if [ ${#layers[@]} -eq 0 ]; then
  echo "check-layers: app/CMakeLists.txt names no set(QV_APP_LAYERS ...)" >&2
  exit 2
fi

order="${layers[*]}"
report=$(
  for layer in "${layers[@]}"; do
    [ -d "app/$layer" ] || continue
    # Every include of a header of app/, in any source file of the folder.
    find "app/$layer" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0 |
      sort -z | xargs -0 -r grep -nH -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]app/' || true
  done | awk -v order="$order" '
    BEGIN { n = split(order, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i }
    {
      # path:line:text; the folder of the file and of the header included.
      split($0, parts, ":")
      file = parts[1]; line = parts[2]
      split(file, dirs, "/"); own = dirs[2]
      if (!match($0, /[<"]app\/[A-Za-z0-9_]+\/[^">]*/)) next
      header = substr($0, RSTART + 1, RLENGTH - 1)
      split(header, hdirs, "/"); target = hdirs[2]
      if ((target in rank) && rank[target] > rank[own])
        printf "%s:%s: %s includes %s of %s, a later layer\n", file, line, own, header, target
    }'
  # Every qv_<layer> named outside a comment in a folder's CMake file.
  for layer in "${layers[@]}"; do
    [ -f "app/$layer/CMakeLists.txt" ] || continue
    awk -v order="$order" -v own="$layer" -v file="app/$layer/CMakeLists.txt" '
      BEGIN { n = split(order, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i }
      {
        code = $0; sub(/#.*/, "", code)
        for (i = rank[own] + 1; i <= n; i++) {
          if (code ~ ("(^|[^A-Za-z0-9_])qv_" names[i] "([^A-Za-z0-9_]|$)"))
            printf "%s:%d: qv_%s links qv_%s, a later layer\n", file, NR, own, names[i]
        }
      }' "app/$layer/CMakeLists.txt"
  done
)

failures=0
if [ -n "$report" ]; then
  printf '%s\n' "$report"
  failures=$(printf '%s\n' "$report" | wc -l)
fi

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures include(s) or link(s) go up the order (${layers[*]})" >&2
  exit 1
fi
echo "check-layers: every library of app/ uses only those before it (${layers[*]})"
