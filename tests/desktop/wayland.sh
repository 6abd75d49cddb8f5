#!/usr/bin/env bash
# On a live Wayland display (weston, nested in a private X server, which gives it
# a keyboard and a pointer) and without X, Pelkin starts natively on Wayland
# without a warning, and its window carries the desktop entry's app id and its title.
# Usage: wayland.sh PELKIN DESKTOP_FILE
# The test command gives it a second try: it waits on the X server and a nested
# weston, processes of their own that a loaded machine may keep waiting.
PELKIN=$1
DESKTOP_FILE=$2
source "$(dirname "$0")/session.sh"
need weston

start_x
weston --backend=x11-backend.so --socket=pelkin-wayland --idle-time=0 --width=1024 --height=700 \
    >"$work/weston.log" 2>&1 &
pids+=($!)
wait_for 60 "the Wayland compositor" test -S "$XDG_RUNTIME_DIR/pelkin-wayland"

# The Wayland messages Pelkin sends are traced to its error output.
env -u DISPLAY WAYLAND_DISPLAY=pelkin-wayland WAYLAND_DEBUG=client "$PELKIN" >"$work/pelkin.out" 2>"$work/pelkin.err" &
pelkin_pid=$!
pids+=("$pelkin_pid")
app_id=$(basename "$DESKTOP_FILE" .desktop)
shown() {
    grep -q "xdg_toplevel@[0-9]*\.set_app_id(\"$app_id\")" "$work/pelkin.err" &&
        grep -q 'xdg_toplevel@[0-9]*\.set_title("Pelkin")' "$work/pelkin.err" &&
        grep -q 'wl_surface@[0-9]*\.commit()' "$work/pelkin.err"
}
wait_for 60 "Pelkin's Wayland window with the app id $app_id" shown
kill -0 "$pelkin_pid" 2>/dev/null || fail "Pelkin ended on its own"
# Everything on the error output is the trace: no warning of Pelkin's or Qt's.
warnings=$(grep -v '^\[' "$work/pelkin.err" | grep -v '^ *$' || true)
[[ -z $warnings ]] || fail "Pelkin warned on Wayland: $warnings"
echo "PASSED: a Wayland window with the app id $app_id"
