#!/usr/bin/env bash
# What a screen reader finds through the accessibility bus (AT-SPI): the boxes
# named by their labels, "..." by what it does, the links as links with a press
# action, and a description change of the result list after every search.
# Usage: accessibility.sh PELKIN
PELKIN=$1
source "$(dirname "$0")/session.sh"
need dbus-daemon

python=""
for candidate in /usr/bin/python3 python3; do
    if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c 'import pyatspi' >/dev/null 2>&1; then
        python=$candidate
        break
    fi
done
[[ -n $python ]] || skip "no python3 with pyatspi (scripts/deps.sh installs python3-pyatspi)"

start_x
# A session bus of the check's own; the accessibility bus starts on it when asked for.
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
pids+=($!)
wait_for 30 "the session bus" test -s "$work/bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")

PYTHONPATH=$(dirname "$0") "$python" "$(dirname "$0")/accessibility.py" "$PELKIN" "$work" || fail "the accessibility check failed"
