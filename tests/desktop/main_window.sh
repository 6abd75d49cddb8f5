#!/usr/bin/env bash
# Pelkin's main window as the window manager sees it: a normal top-level window
# (no dialog type, transient for nothing, not modal, on the task bar), its frame
# centred on the screen, its window class the one its desktop entry names; and it
# is still a dialog to its user (Escape ends it).
# Usage: main_window.sh PELKIN DESKTOP_FILE
# The test command gives it a second try: it waits on the X server and openbox to
# map, frame and place the window, each a process of its own on a loaded machine.
PELKIN=$1
DESKTOP_FILE=$2
source "$(dirname "$0")/session.sh"

start_x
start_pelkin

transient=$(xprop -id "$main" WM_TRANSIENT_FOR)
[[ $transient != *"window id"* ]] || fail "the window is transient: $transient"
type=$(property "$main" _NET_WM_WINDOW_TYPE)
[[ -z $type || $type == _NET_WM_WINDOW_TYPE_NORMAL ]] || fail "the window's type is $type"
state=$(property "$main" _NET_WM_STATE)
[[ $state != *MODAL* && $state != *SKIP_TASKBAR* ]] || fail "the window's state is $state"
xprop -root _NET_CLIENT_LIST | grep -qiw "$(printf '0x%x' "$main")" || fail "the window manager does not list the window"

startup_class=$(sed -n 's/^StartupWMClass=//p' "$DESKTOP_FILE")
[[ -n $startup_class ]] || fail "the desktop entry names no StartupWMClass"
wm_class=$(property "$main" WM_CLASS)
[[ $wm_class == *", \"$startup_class\"" ]] || fail "WM_CLASS is $wm_class, the desktop entry's StartupWMClass $startup_class"

# The frame (caption and borders included) in the middle of the screen's work area.
frame_centred() {
    local left right top bottom x y w h ax ay aw ah
    IFS=', ' read -r left right top bottom <<<"$(property "$main" _NET_FRAME_EXTENTS)"
    read -r x y w h < <(geometry "$main")
    IFS=', ' read -r ax ay aw ah _ <<<"$(xprop -root _NET_WORKAREA | sed -n 's/^[^=]*= //p')"
    local frame_w=$((w + left + right)) frame_h=$((h + top + bottom))
    local dx=$((x - left - (ax + (aw - frame_w) / 2))) dy=$((y - top - (ay + (ah - frame_h) / 2)))
    echo "frame $frame_w x $frame_h at $((x - left)),$((y - top)) in $aw x $ah at $ax,$ay: off centre by $dx,$dy" >"$work/centre.log"
    ((dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1))
}
wait_for 30 "the frame to be centred on the screen" frame_centred
cat "$work/centre.log"

xdotool key Escape
expect_exit 0
echo "PASSED: a normal, centred window of class $startup_class"
