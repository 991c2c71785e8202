#!/usr/bin/env bash
# Builds and runs the engine-event and synchronous-script tests under the
# sanitizers: AddressSanitizer with LeakSanitizer (build folder build-asan;
# the test engine's tests and WebKit's) and ThreadSanitizer (build-tsan; the
# same tests), each a Debug build with QV_SANITIZE set, building only
# those tests and the plugrun, engines and hook library they start. Not part
# of `make test`: the instrumented builds take long.
#
#   scripts/sanitize.sh            # both
#   scripts/sanitize.sh address    # or: thread
#
# Every process of a run (the test, plugrun, the engines in it) writes its
# reports to a folder of its own; the run fails when a test fails or any
# process reported anything. The suppressions (scripts/sanitize/*.supp) name
# only allocations and races inside system libraries, each with its reason.
# The display tests run on a private X server (scripts/with-display.sh), as
# in `make test`. JOBS sets the build's and the run's parallelism.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
jobs=${JOBS:-$(nproc)}
kinds=${1:-all}
[ "$kinds" = all ] && kinds="address thread"

# The tests with the test engine and the background document's (the
# inspector's among them: it keeps nodes of pages the document replaces;
# the Style tab's: its items name properties the CSS tab may remove), the
# tree's item store and pools without a window (an item's text read from
# the pool that is moving it), and the one with WebKit.
engine_tests=(app_workspaces_browser_listener_test app_workspaces_run_javascript_sync_test
  app_webtools_background_browser_test app_webtools_html_inspector_test app_webtools_html_style_view_test
  app_controls_test)
webkit_tests=(app_workspaces_browser_listener_webkit_test)
targets=("${engine_tests[@]}" "${webkit_tests[@]}" plugrun testengine webkit qvinputhook)
pattern() { echo "^($(IFS='|'; echo "$*"))\$"; }

# Runs the tests that match a pattern as a process group of its own: the
# plugin hosts a test starts may end just after it, and their reports are
# read once the whole group has gone (a host ends at the latest 5 s after
# its parent). Extra arguments are environment settings for the run.
run_group() {
  local dir=$1 tests=$2
  shift 2
  setsid env "$@" bash -c 'cd "$1" && shift && exec env -u DISPLAY -u WAYLAND_DISPLAY ctest "$@"' \
    sanitize "$dir" --output-on-failure -j "$jobs" -R "$tests" &
  local group=$! result=0
  wait "$group" || result=1
  for _ in $(seq 1 300); do
    kill -0 -- "-$group" 2>/dev/null || break
    sleep 0.1
  done
  return $result
}

# The accessibility bridge of GTK talks to a session bus that the private
# display does not have; it stays out of the runs (its allocations at start
# cannot be told apart from the program's own in the sanitizers' short
# stacks).
export NO_AT_BRIDGE=1

# ccache, where there is one, keeps rebuilds short.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

status=0
for kind in $kinds; do
  case "$kind" in
    address) dir="$root/build-asan" ;;
    thread) dir="$root/build-tsan" ;;
    *) echo "sanitize: unknown sanitizer '$kind' (address or thread)" >&2; exit 2 ;;
  esac
  # The instrumented builds stay with g++ (the runtimes and suppressions the
  # reports were read with), where the main build picks clang when it is
  # installed.
  CC=gcc CXX=g++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE="$kind" \
    "${launcher[@]}" >/dev/null || exit 1
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}" || exit 1

  logs="$dir/sanitizer-logs"
  rm -rf "$logs" && mkdir -p "$logs"
  if [ "$kind" = address ]; then
    export ASAN_OPTIONS="log_path=$logs/report:log_exe_name=1:detect_leaks=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$here/sanitize/lsan.supp:print_suppressions=0"
  else
    export TSAN_OPTIONS="log_path=$logs/report:log_exe_name=1:suppressions=$here/sanitize/tsan.supp:second_deadlock_stack=1:print_suppressions=0"
  fi
  echo "sanitize: $kind"
  if [ "$kind" = address ]; then
    # plugrun ends with _exit and runs its leak check itself when asked:
    # with the test engine. WebKit's threads cannot be stopped for it.
    run_group "$dir" "$(pattern "${engine_tests[@]}")" QV_PLUGRUN_LEAK_CHECK=1 || status=1
  else
    run_group "$dir" "$(pattern "${engine_tests[@]}")" || status=1
  fi
  run_group "$dir" "$(pattern "${webkit_tests[@]}")" || status=1
  if compgen -G "$logs/report*" >/dev/null; then
    echo "sanitize: $kind reports:" >&2
    cat "$logs"/report* >&2
    status=1
  else
    echo "sanitize: $kind: no reports"
  fi
  unset ASAN_OPTIONS LSAN_OPTIONS TSAN_OPTIONS
done
exit $status
