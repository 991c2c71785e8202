#!/usr/bin/env bash
# Runs every benchmark program of the build tree. Those that need an X
# display (the engines' page loads and start-up, and every program named
# *_x11 or *_display) run on a private one of their own, through
# scripts/with-display.sh, so `make bench` alone prints every figure.
set -euo pipefail
build_dir=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
needs_display=" bench_webkit_load bench_engine_startup "
for b in "$build_dir"/bench/bench_*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  name=$(basename "$b")
  echo "== $name"
  if [[ "$needs_display" == *" $name "* || "$name" == *_x11 || "$name" == *_display ]]; then
    bash "$here/with-display.sh" "$b" --benchmark_min_time=0.2
  else
    "$b" --benchmark_min_time=0.2
  fi
done
