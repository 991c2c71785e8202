#!/usr/bin/env bash
# Runs one command on an X display of its own: a private Xvfb server (which
# picks a free display number itself) with a window manager, so tests that
# read the screen or move the keyboard focus never meet another test's windows.
set -u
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
if command -v openbox >/dev/null 2>&1; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
fi
"$@"
