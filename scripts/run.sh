#!/usr/bin/env bash
# Starts the program from the build tree, with the arguments given after the
# build folder.
set -euo pipefail
build_dir=${1:-build}
exec "$build_dir/quenvar/Quenvar" "${@:2}"
