#!/usr/bin/env bash
# Runs every test of the build tree. Tests run without a display; those
# labelled x11 each start a private Xvfb server with a window manager
# (scripts/with-display.sh), so they can run in parallel with the rest.
set -uo pipefail
build_dir=${1:-build}
jobs=${JOBS:-$(nproc)}
cd "$build_dir"
env -u DISPLAY -u WAYLAND_DISPLAY ctest --output-on-failure -j "$jobs"
