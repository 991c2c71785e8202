#!/usr/bin/env bash
# The layer gate (scripts/check-layers.sh) on small trees of its own: a
# tree in order passes with one line, each planted upward include or link
# fails with its file and line, and the real source tree passes.
#
#   tests/scripts/check_layers_test.sh SOURCE_DIR
set -uo pipefail

source_dir=$(cd "${1:?usage: check_layers_test.sh SOURCE_DIR}" && pwd)
script="$source_dir/scripts/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# A tree of three layers in order. The order spans two lines and a comment
# names a later library; the controls include a utility header and link
# the utilities, the workspaces link both below them.
make_tree() {
  local tree=$1
  rm -rf "$tree"
  mkdir -p "$tree/app/utl" "$tree/app/controls" "$tree/app/workspaces"
  cat >"$tree/app/CMakeLists.txt" <<'CMAKE'
# Bottom first.
set(QV_APP_LAYERS utl controls
    workspaces)
foreach(folder ${QV_APP_LAYERS})
  add_subdirectory(${folder})
endforeach()
CMAKE
  printf '#pragma once\nint Util();\n' >"$tree/app/utl/util.h"
  printf 'qv_add_library(qv_utl STATIC SOURCES util.cpp)\n' >"$tree/app/utl/CMakeLists.txt"
  printf '#include "app/controls/button.h"\n\n#include "app/utl/util.h"\n\nint Button() { return Util(); }\n' \
    >"$tree/app/controls/button.cpp"
  printf '#pragma once\nint Button();\n' >"$tree/app/controls/button.h"
  cat >"$tree/app/controls/CMakeLists.txt" <<'CMAKE'
# Not qv_workspaces: that one stands above.
qv_add_library(qv_controls STATIC SOURCES button.cpp
  PUBLIC_LINKS qv_utl qv_wx)
CMAKE
  printf '#pragma once\n#include "app/controls/button.h"\n' >"$tree/app/workspaces/pane.h"
  printf 'qv_add_library(qv_workspaces STATIC SOURCES pane.cpp\n  PUBLIC_LINKS qv_controls qv_utl)\n' \
    >"$tree/app/workspaces/CMakeLists.txt"
}

# Runs the gate on a tree; sets out and rc.
run_gate() {
  out=$(bash "$script" "$1" 2>&1)
  rc=$?
}

# The tree in order passes with one line.
tree="$work/tree"
make_tree "$tree"
run_gate "$tree"
[ "$rc" -eq 0 ] || fail "tree in order: exit $rc, output: $out"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "tree in order: not one line: $out"
grep -q 'utl controls workspaces' <<<"$out" || fail "tree in order: the order read is not named: $out"

# Planted dependencies: name, what to do to the tree, the place expected.
cases=(
  "include of a later layer|sed -i '3i #include \"app/workspaces/pane.h\"' app/controls/button.cpp|app/controls/button.cpp:3:"
  "include of the top layer from the bottom|printf '#include <app/controls/button.h>\n' >>app/utl/util.h|app/utl/util.h:3:"
  "link of a later library|sed -i 's/qv_utl qv_wx/qv_utl qv_workspaces qv_wx/' app/controls/CMakeLists.txt|app/controls/CMakeLists.txt:3:"
  "link added by target_link_libraries|printf 'target_link_libraries(qv_utl PRIVATE qv_controls)\n' >>app/utl/CMakeLists.txt|app/utl/CMakeLists.txt:2:"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name plant place <<<"$entry"
  make_tree "$tree"
  (cd "$tree" && eval "$plant") || fail "$name: could not plant"
  run_gate "$tree"
  [ "$rc" -eq 1 ] || fail "$name: exit $rc, output: $out"
  grep -qF "$place" <<<"$out" || fail "$name: $place not reported: $out"
  [ "$(grep -c '^app/' <<<"$out")" -eq 1 ] || fail "$name: not exactly the planted place: $out"
done

# Without the order the gate cannot judge and says so.
make_tree "$tree"
sed -i 's/QV_APP_LAYERS/OTHER_LIST/' "$tree/app/CMakeLists.txt"
run_gate "$tree"
[ "$rc" -eq 2 ] || fail "no order: exit $rc, output: $out"

# The real source tree is in order.
run_gate "$source_dir"
[ "$rc" -eq 0 ] || fail "source tree: exit $rc, output: $out"

[ "$failed" -eq 0 ] && echo "check_layers_test: all cases passed"
exit "$failed"
