#!/usr/bin/env bash
# Runs every test of the build tree. Tests run without a display; those
# labelled x11 each start a private Xvfb server with a window manager
# (scripts/with-display.sh), so they can run in parallel with the rest.
#
# QV_BUILD_DURING_TESTS=<targets> builds those targets of the same build
# tree while the tests run, at the scheduler's idle priority: the tests
# spend much of their time waiting (for the program's start, pages, X), and
# the build takes only processor time they leave unused. CI builds the
# benchmarks this way. The run fails when the tests or that build fail; the
# build's output is printed after the tests'.
set -uo pipefail
build_dir=${1:-build}
jobs=${JOBS:-$(nproc)}
cd "$build_dir"

builder=""
if [ -n "${QV_BUILD_DURING_TESTS:-}" ]; then
  build_log=$(mktemp)
  idle=()
  if command -v chrt >/dev/null 2>&1; then idle=(chrt --idle 0); fi
  # shellcheck disable=SC2086  # the variable names one target or several
  "${idle[@]}" nice -n 19 cmake --build . -j "$jobs" --target $QV_BUILD_DURING_TESTS >"$build_log" 2>&1 &
  builder=$!
fi

env -u DISPLAY -u WAYLAND_DISPLAY ctest --output-on-failure -j "$jobs"
status=$?

if [ -n "$builder" ]; then
  wait "$builder"
  build_status=$?
  echo "Built during the tests ($QV_BUILD_DURING_TESTS):"
  cat "$build_log"
  rm -f "$build_log"
  if [ "$build_status" -ne 0 ]; then
    echo "run-tests: the build of $QV_BUILD_DURING_TESTS failed" >&2
    [ "$status" -eq 0 ] && status=$build_status
  fi
fi
exit "$status"
