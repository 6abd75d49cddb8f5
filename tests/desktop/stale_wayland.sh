#!/usr/bin/env bash
# A WAYLAND_DISPLAY whose socket is gone, beside an X display that answers: Pelkin
# starts on X without a word on its error output and ends normally.
# Usage: stale_wayland.sh PELKIN
# The test command gives it a second try: it waits on the X server and openbox,
# processes of their own that a loaded machine may keep waiting.
PELKIN=$1
source "$(dirname "$0")/session.sh"

start_x
start_pelkin WAYLAND_DISPLAY=wayland-gone
xdotool key Escape
expect_exit 0
[[ ! -s $work/pelkin.err ]] || fail "Pelkin wrote to its error output: $(cat "$work/pelkin.err")"
echo "PASSED: started on X beside a stale Wayland display, silently"
