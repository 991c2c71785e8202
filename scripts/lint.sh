#!/usr/bin/env bash
# The format gate: every C++ file of the project must be formatted as the
# repository's .clang-format says. Prints each drifting place and exits 1
# when any file drifts; `make test` runs it before the tests.
#
#   scripts/lint.sh            check the files git knows in this checkout
#   scripts/lint.sh DIR        check the C++ files below DIR instead
#   scripts/lint.sh --fix      reformat the drifting files in place
#
# Test fixtures (tests/**/fixtures/) are data, not code, and are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
root=""
for arg in "$@"; do
  case "$arg" in
    --fix) fix=1 ;;
    *) root="$arg" ;;
  esac
done

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "lint: $clang_format is missing (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

files=()
if [ -z "$root" ] && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' f; do files+=("$f"); done < <(
    git ls-files -z --cached --others --exclude-standard -- \
      '*.cpp' '*.cc' '*.c' '*.h' '*.hpp' ':!:**/fixtures/**')
else
  while IFS= read -r -d '' f; do files+=("$f"); done < <(
    find "${root:-.}" -path '*/fixtures' -prune -o -path '*/build' -prune -o -path '*/.git' -prune -o \
      -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.h' -o -name '*.hpp' \) -print0)
fi

if [ ${#files[@]} -eq 0 ]; then
  echo "lint: no C++ files found" >&2
  exit 2
fi

# One clang-format per processor, each given a share of the files.
jobs=${JOBS:-$(nproc)}
per_run=$(((${#files[@]} + jobs - 1) / jobs))
[ "$per_run" -gt 50 ] && per_run=50

if [ "$fix" -eq 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n "$per_run" -P "$jobs" "$clang_format" -i --style=file
  exit 0
fi

if printf '%s\0' "${files[@]}" | xargs -0 -n "$per_run" -P "$jobs" "$clang_format" --dry-run --Werror --style=file; then
  echo "lint: ${#files[@]} C++ files formatted as .clang-format says"
else
  echo "lint: files above drift from .clang-format; run scripts/lint.sh --fix" >&2
  exit 1
fi
