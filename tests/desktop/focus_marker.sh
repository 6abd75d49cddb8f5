#!/usr/bin/env bash
# The result list's focused row on the screen under Fusion, Adwaita and
# Adwaita-Dark: its frame stands out at least 3:1 against the row's background
# and against the selection colour, the row selected or not. The rows are found
# through the accessibility bus, the colours read from a picture of the screen.
# Usage: focus_marker.sh PELKIN
PELKIN=$1
source "$(dirname "$0")/session.sh"
need dbus-daemon import convert

python=/usr/bin/python3
"$python" -c 'import pyatspi' >/dev/null 2>&1 || skip "no python3 with pyatspi (scripts/deps.sh installs python3-pyatspi)"

start_x
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
pids+=($!)
wait_for 30 "the session bus" test -s "$work/bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")

PYTHONPATH=$(dirname "$0") "$python" "$(dirname "$0")/focus_marker.py" "$PELKIN" "$work" ||
    fail "the focus marker check failed"
