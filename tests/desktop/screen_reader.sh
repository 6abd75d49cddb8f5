#!/usr/bin/env bash
# Orca, Debian's screen reader, with Pelkin: what it says after every search, the
# same search twice included. Orca's speech goes to a log (speech_log.py) rather
# than to a synthesizer, and its debug output is kept for when the check fails.
# Usage: screen_reader.sh PELKIN
PELKIN=$1
source "$(dirname "$0")/session.sh"
need dbus-daemon orca

python=/usr/bin/python3
"$python" -c 'import pyatspi, orca' >/dev/null 2>&1 || skip "no python3 with pyatspi and orca (scripts/deps.sh installs them)"

start_x
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
pids+=($!)
wait_for 30 "the session bus" test -s "$work/bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")

PYTHONPATH=$(dirname "$0") "$python" "$(dirname "$0")/screen_reader.py" "$PELKIN" "$work" ||
    fail "the screen reader check failed"
