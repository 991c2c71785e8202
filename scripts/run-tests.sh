#!/usr/bin/env bash
# Runs every test of the build tree: tests without a display first, then the
# tests labelled x11 on a private Xvfb display with a window manager.
set -uo pipefail
build_dir=${1:-build}
jobs=${JOBS:-$(nproc)}
cd "$build_dir"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY ctest --output-on-failure -j "$jobs" -LE x11 || status=1

x11_count=$(ctest -N -L x11 | sed -n 's/^Total Tests: \([0-9]*\)$/\1/p')
if [ "${x11_count:-0}" -gt 0 ]; then
  export GDK_BACKEND=x11
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    ctest --output-on-failure -j "'"$jobs"'" -L x11
    result=$?
    kill $wm 2>/dev/null
    exit $result' || status=1
fi
exit $status
