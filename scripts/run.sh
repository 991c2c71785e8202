#!/usr/bin/env bash
# Starts the program from the build tree, or says what there is to run.
set -euo pipefail
build_dir=${1:-build}
program="$build_dir/quenvar/Quenvar"
if [ -x "$program" ]; then
  exec "$program" "${@:2}"
fi
echo "The Quenvar program is not built yet: the tree builds its libraries so far."
echo "Built in $build_dir/quenvar:"
ls -1 "$build_dir/quenvar"
echo "Run the tests with: make test"
