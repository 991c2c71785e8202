#!/usr/bin/env bash
# Runs every benchmark program of the build tree.
set -euo pipefail
build_dir=${1:-build}
for b in "$build_dir"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  case "$b" in
    # Benchmarks of windows run on a private display of their own.
    *_display) bash "$(dirname "$0")/with-display.sh" "$b" --benchmark_min_time=0.2 ;;
    *) "$b" --benchmark_min_time=0.2 ;;
  esac
done
