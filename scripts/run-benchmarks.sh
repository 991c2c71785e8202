#!/usr/bin/env bash
# Runs every benchmark of the build tree, in the order bench/CMakeLists.txt
# lists them (build/bench/benchmarks.txt). Those declared DISPLAY run on a
# private X display of their own, through scripts/with-display.sh, whatever
# display the caller has; the others run with none. Nothing waits for a
# person: stdin is empty, and a benchmark still running after
# QV_BENCH_TIMEOUT seconds (default 1800) is ended. A benchmark that fails
# does not stop the run; the run ends with the list of those that failed,
# and fails if any did.
set -uo pipefail
build_dir=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
limit=${QV_BENCH_TIMEOUT:-1800}
list="$build_dir/bench/benchmarks.txt"
if [ ! -f "$list" ]; then
  echo "run-benchmarks: no $list (configure the build first)" >&2
  exit 1
fi
failed=()
while read -r name needs; do
  [ -n "$name" ] || continue
  program="$build_dir/bench/$name"
  # On a line of its own: some reporters end their output without one.
  printf '\n== %s\n' "$name"
  if [ ! -x "$program" ]; then
    echo "run-benchmarks: $program is not built" >&2
    failed+=("$name (not built)")
    continue
  fi
  command=(timeout --kill-after=30 "$limit" "$program" --benchmark_min_time=0.2)
  if [ "$needs" = display ]; then
    bash "$here/with-display.sh" "${command[@]}" </dev/null
  else
    env -u DISPLAY -u WAYLAND_DISPLAY "${command[@]}" </dev/null
  fi
  status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    failed+=("$name (still running after ${limit} s)")
  elif [ "$status" -ne 0 ]; then
    failed+=("$name (exit status $status)")
  fi
done <"$list"
echo
if [ "${#failed[@]}" -gt 0 ]; then
  echo "Benchmarks that failed:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "Every benchmark ran to its end."
