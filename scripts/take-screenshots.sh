#!/usr/bin/env bash
# Takes the README's picture of the Design workspace, docs/design-workspace.png,
# from the real program of the user folder (build/quenvar/, WebKit only):
# builds the program and the screenshot program (scripts/screenshots/), then
# runs it on a private display with a fresh per-user folder. Run it again
# whenever the program's look changes, and commit the new picture.
#
#   scripts/take-screenshots.sh [BUILD_DIR]
#
# When a step does not come, nothing is written to docs/ and the screen of
# that moment is kept in BUILD_DIR/scripts/screenshots/failed.png.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-$root/build}
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} >/dev/null
cmake --build "$build_dir" --target qv_design_screenshot
out="$build_dir/scripts/screenshots"
rm -f "$out/failed.png"
bash scripts/with-display.sh "$out/qv_design_screenshot" "$build_dir/quenvar/Quenvar" \
  scripts/screenshots/sample_page.html "$out/design-workspace.png" "$out/failed.png"
mkdir -p docs
cp "$out/design-workspace.png" docs/design-workspace.png
echo "docs/design-workspace.png: $(stat -c %s docs/design-workspace.png) bytes"
