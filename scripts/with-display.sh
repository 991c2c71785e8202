#!/usr/bin/env bash
# Runs one command on an X display of its own: a private Xvfb server (which
# picks a free display number itself) with a window manager, so tests that
# read the screen or move the keyboard focus never meet another test's windows.
set -u
# The window manager keeps only Alt+F4 of its key bindings (openbox-rc.xml):
# Ctrl+Alt+arrows, Alt+Tab and the rest reach the program under test.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dir=$(mktemp -d)
cleanup() {
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  [ -n "${server:-}" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
server=$!
if ! read -r -t 30 number <"$dir/display"; then
  echo "with-display: the X server did not start" >&2
  exit 1
fi
export DISPLAY=":$number"
export GDK_BACKEND=x11
# The window manager is up once it has set its check window on the root; a
# manager that ended before that is started again (its words go to stderr),
# so that no test waits for one that is gone.
wm_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}
if command -v openbox >/dev/null 2>&1; then
  for attempt in 1 2 3; do
    openbox --sm-disable --config-file "$here/openbox-rc.xml" >"$dir/wm.log" 2>&1 &
    wm=$!
    for _ in $(seq 1 400); do
      wm_ready && break 2
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.05
    done
    echo "with-display: the window manager did not start (attempt $attempt):" >&2
    cat "$dir/wm.log" >&2
    kill "$wm" 2>/dev/null
    wm=
  done
fi
"$@"
