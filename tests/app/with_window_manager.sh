#!/usr/bin/env bash
# Runs a window test on a virtual X server of its own, with a window manager
# (openbox) stacking and activating the windows as on an operator's desktop;
# without one, a modal box is always on top and faults of stacking cannot be
# seen. Where no such display can be started, the test runs offscreen and
# skips, told why by KERFLOW_NO_WINDOW_MANAGER.
#   bash with_window_manager.sh TEST [ARGUMENT...]
set -u
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

without_display() {
  local reason="$1"
  shift
  echo "with_window_manager.sh: $reason" >&2
  KERFLOW_NO_WINDOW_MANAGER="$reason" QT_QPA_PLATFORM=offscreen "$@"
  exit $?
}

# Waits up to ten seconds for a file to hold something.
wait_for() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

command -v Xvfb >/dev/null || without_display "Xvfb is not installed" "$@"
command -v openbox >/dev/null || without_display "openbox is not installed" "$@"

# The server picks a free display and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for "$work/display" "$xvfb_pid" ||
  without_display "no virtual X server could be started" "$@"
export DISPLAY=":$(head -n1 "$work/display")"

openbox --sm-disable --startup "sh -c 'echo ready > $work/wm'" \
  >"$work/openbox.log" 2>&1 &
wm_pid=$!
wait_for "$work/wm" "$wm_pid" ||
  without_display "the window manager could not be started" "$@"

QT_QPA_PLATFORM=xcb "$@"
