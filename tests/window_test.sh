#!/usr/bin/env bash
# Starts the real program on the current display and uses it with real keys and clicks.   usage: window_test.sh PROGRAM
set -euo pipefail
program=$1
home=$(mktemp -d)
pid=
trap '[[ -z $pid ]] || kill "$pid" 2>/dev/null; rm -rf "$home"' EXIT
unset APPDATA LOCALAPPDATA
export XDG_CONFIG_HOME=$home XDG_CACHE_HOME=$home

fail() { echo "FAILED: $*" >&2; exit 1; }

# eventually WHAT COMMAND...
eventually() {
  for _ in {1..600}; do
    if "${@:2}" >/dev/null 2>&1; then return; fi
    sleep 0.1
  done
  fail "$1"
}

# refuses_to_start ENV_ARGUMENT...
refuses_to_start() {
  local status=0
  env "$@" "$program" 2>"$home/errors" || status=$?
  ((status == 1)) && grep -q '^Error: ' "$home/errors" || fail "status $status with $*: $(<"$home/errors")"
}

refuses_to_start -u DISPLAY
refuses_to_start VK_ICD_FILENAMES=/dev/null VK_DRIVER_FILES=/dev/null

# The driver is kept loaded to the end, or a leak checker would count its global data as lost.
LD_PRELOAD=libvulkan_lvp.so ASAN_OPTIONS=verify_asan_link_order=0 "$program" --ignored &
pid=$!
eventually "no preferences after the first start" test -s "$home/qeb/prefs.json"
window=$(xdotool search --name '3D Data Viewer') || fail "no window"
xdotool windowmove "$window" 0 0 windowfocus --sync "$window" key F3
# The Scene panel's edge, dragged wider, is kept for the next start.
xdotool mousemove 232 400 mousedown 1 sleep 0.2 mousemove 260 400 sleep 0.2 mousemove 300 400 sleep 0.2 mouseup 1
eventually "the panel's width was not kept" grep -q '": 300.0' "$home/qeb/layout.json"

# File, then Quit: at once, so that only the exit can save what F3 changed.
xdotool mousemove 105 18 click 1 sleep 0.5 mousemove 150 505 click 1
eventually "Quit did not end the program" test ! -e "/proc/$pid/exe"
wait "$pid" || fail "exit status $?"
pid=
grep -q '"lod_diag": true' "$home/qeb/prefs.json" || fail "F3 was not saved"
