# Shared by the desktop checks: Pelkin under a private X server (Xvfb) with a
# window manager (openbox), driven with real X input (xdotool) and looked at
# through the window system (xprop, xwininfo). Sourced; the check defines its steps.
# A check skips (exit 77) only when a tool it needs is not installed.
set -euo pipefail

# The checks' Python halves write no bytecode beside them: a check leaves the tree as it was.
export PYTHONDONTWRITEBYTECODE=1

skip() {
    echo "SKIPPED: $*"
    exit 77
}

fail() {
    echo "FAILED: $*" >&2
    for log in "$work"/*.log "$work"/pelkin.err; do
        [[ -s $log ]] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
    done
    exit 1
}

need() {
    local tool
    for tool; do
        command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/deps.sh installs it)"
    done
}

work=$(mktemp -d)
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# wait_for SECONDS WHAT COMMAND...: runs COMMAND until it succeeds; fails the check
# after SECONDS. Generous limits: the machine may be loaded.
wait_for() {
    local limit=$1 what=$2
    shift 2
    local end=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < end)) || fail "timed out after ${limit}s waiting for $what"
        sleep 0.1
    done
}

# start_x [OPENBOX_CONFIG]: a private X server and openbox on it, with a home and a
# runtime folder of their own. Without a config openbox binds its usual keys
# (Alt+Space opens its own window menu, as desktops do).
start_x() {
    need Xvfb openbox xdotool xprop xwininfo
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
        XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE
    # Only the system's own folders beside the check's (no folders a caller's session
    # added), and no desktop environment named, so that the opener goes its plain way.
    export XDG_DATA_DIRS=/usr/local/share:/usr/share XDG_CONFIG_DIRS=/etc/xdg
    unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID \
        MATE_DESKTOP_SESSION_ID
    own_link_handler
    # No session bus unless a check starts one: nothing autolaunches a bus that outlives it.
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus
    # X servers starting at the same moment (other checks, other sessions on the
    # machine) can race for one display number, and the loser's display then cannot
    # be opened: such a start is tried again on a new server.
    local attempt
    for attempt in 1 2 3; do
        start_x_once "$@" && return 0
        echo "the X server or the window manager did not come up (attempt $attempt); starting again" >&2
    done
    fail "no X server with a window manager after three attempts"
}

# own_link_handler: web and mail links go to a handler of the check's own, named the
# default for http, https and mailto in the check's mimeapps.list, so that no browser
# or mail client installed on the machine answers in its place. It writes each link
# down, one a line, in $work/opened; $BROWSER, the opener's last resort, writes
# "fallback LINK" there, which no check takes for an opened link.
own_link_handler() {
    local applications=$XDG_DATA_HOME/applications
    mkdir -p "$applications"
    cat >"$work/link-handler" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened"
SCRIPT
    cat >"$work/fallback-browser" <<SCRIPT
#!/bin/sh
printf 'fallback %s\n' "\$1" >>"$work/opened"
SCRIPT
    chmod +x "$work/link-handler" "$work/fallback-browser"
    cat >"$applications/pelkin-check-links.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Links of the desktop check
Exec=$work/link-handler %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;
NoDisplay=true
ENTRY
    cat >"$XDG_CONFIG_HOME/mimeapps.list" <<LIST
[Default Applications]
x-scheme-handler/http=pelkin-check-links.desktop
x-scheme-handler/https=pelkin-check-links.desktop
x-scheme-handler/mailto=pelkin-check-links.desktop
LIST
    export BROWSER=$work/fallback-browser
    : >"$work/opened"
}

# start_x_once [OPENBOX_CONFIG]: one X server and openbox on it; false when openbox
# cannot open the server's display. The two stay in $pids (ended at exit).
start_x_once() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    local xvfb=$!
    wait_for 60 "the X server" test -s "$work/display"
    export DISPLAY=:$(head -n 1 "$work/display")
    openbox --sm-disable ${1:+--config-file "$1"} >"$work/openbox.log" 2>&1 &
    pids+=($!)
    local wm=$!
    wait_for 60 "the window manager" wm_running_or_gone "$wm"
    wm_running && return 0
    kill "$wm" "$xvfb" 2>/dev/null || true
    wait "$wm" "$xvfb" 2>/dev/null || true
    return 1
}

# Checks with a half in Python (CHECK.py beside this file, reading Pelkin through
# AT-SPI) run it with the python3 that has the modules named, or skip.
need_python() {
    local candidate
    for candidate in /usr/bin/python3 python3; do
        if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c "import $(IFS=,; echo "$*")" >/dev/null 2>&1; then
            python=$candidate
            return 0
        fi
    done
    skip "no python3 with $* (scripts/deps.sh installs them)"
}

# start_session_bus: a session bus of the check's own; the accessibility bus starts
# on it when asked for, and ends with it.
start_session_bus() {
    need dbus-daemon
    dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
    pids+=($!)
    wait_for 30 "the session bus" test -s "$work/bus"
    export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
}

# run_python_check NAME: NAME.py with Pelkin and the work folder, its shared steps
# (atspi_steps.py) importable.
run_python_check() {
    local here
    here=$(dirname "${BASH_SOURCE[0]}")
    PYTHONPATH=$here "$python" "$here/$1.py" "$PELKIN" "$work" || fail "the $1 check failed"
}

wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# The window manager is up, or its process has ended (it could not open the display).
wm_running_or_gone() {
    wm_running || ! kill -0 "$1" 2>/dev/null
}

# start_pelkin [ENV=VALUE...]: runs Pelkin (its output in pelkin.out and pelkin.err,
# its exit status in pelkin.status once it ends) and waits until its main window is
# mapped, framed and active: $main is its id.
start_pelkin() {
    rm -f "$work/pelkin.pid" "$work/pelkin.status"
    (
        env "$@" "$PELKIN" >"$work/pelkin.out" 2>"$work/pelkin.err" &
        echo $! >"$work/pelkin.pid"
        status=0
        wait $! || status=$?
        echo "$status" >"$work/pelkin.status"
    ) &
    pids+=($!)
    wait_for 30 "Pelkin to start" test -s "$work/pelkin.pid"
    pelkin_pid=$(<"$work/pelkin.pid")
    pids+=("$pelkin_pid")
    wait_for 60 "Pelkin's window" find_main_window
    wait_for 60 "the window's frame" framed "$main"
    wait_for 60 "Pelkin's window to be active" is_active "$main"
}

find_main_window() {
    main=$(visible_window '^Pelkin$')
    [[ -n $main ]]
}

# The id of Pelkin's mapped window with that title (a pattern), or nothing.
visible_window() {
    xdotool search --all --pid "$pelkin_pid" --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true
}

framed() {
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= '
}

is_active() {
    [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]
}

# An X property of a window, as xprop prints its value (empty when not set).
property() {
    xprop -id "$1" "$2" 2>/dev/null | sed -n 's/^[^=]*= //p'
}

# geometry WINDOW: where the window is on the screen and its size, "x y w h"
# (its inside, without the frame).
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}'
}

# Pelkin's pop-up menu (an override-redirect window of its own) is shown.
popup_open() {
    local w
    for w in $(xdotool search --all --pid "$pelkin_pid" --onlyvisible "" 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}

popup_closed() {
    ! popup_open
}

window_gone() {
    [[ -z $(visible_window "$1") ]]
}

# Pelkin has ended.
pelkin_ended() {
    [[ -s $work/pelkin.status ]]
}

# expect_exit CODE: waits for Pelkin to end and checks its exit status.
expect_exit() {
    wait_for 60 "Pelkin to end" pelkin_ended
    local status
    status=$(<"$work/pelkin.status")
    [[ $status == "$1" ]] || fail "Pelkin ended with status $status, not $1"
}

# snapshot WINDOW FILE: the window's picture as it is on the screen now.
snapshot() {
    import -window "$1" "$2" >/dev/null 2>&1
}

# settled WINDOW FILE: two pictures of the window a moment apart are the same (it
# has finished painting); FILE is the picture.
settled() {
    snapshot "$1" "$2" || return 1
    sleep 0.2
    snapshot "$1" "$work/again.png" || return 1
    compare -metric AE "$2" "$work/again.png" null: >/dev/null 2>&1
}

# image_changed WINDOW REFERENCE: the window is still shown and looks different now.
image_changed() {
    snapshot "$1" "$work/now.png" || return 1
    local same=0
    compare -metric AE "$2" "$work/now.png" null: >/dev/null 2>&1 || same=$?
    [[ $same == 1 ]]
}

# link_runs PICTURE: the About box's links in its picture, as runs of rows with
# link-blue (#0000FF) pixels, top to bottom: one line a run, "x y" of its first
# blue pixel. The icon's blue comes first; the links are the lowest runs.
link_runs() {
    convert "$1" txt:- | awk -F'[,:]' '/#0000FF/ {
        if (started && $2 > last + 1) print first
        if (!started || $2 > last + 1) first = $1 " " $2
        started = 1
        last = $2
    } END { if (started) print first }'
}

# open_about_with KEY...: the keys open Pelkin's window menu, whose "&About"
# opens the About box; $about is its id.
open_about_with() {
    xdotool key "$@"
    wait_for 30 "Pelkin's window menu after $*" popup_open
    choose_about
}

# open_about_by_pointer: a right-click on the window's background (below the result
# list, left of the size grip) opens the window menu, whose "&About" opens the About box.
open_about_by_pointer() {
    local height
    read -r _ _ _ height < <(geometry "$main")
    xdotool mousemove --window "$main" 10 $((height - 4)) click 3
    wait_for 30 "Pelkin's window menu after a right-click" popup_open
    choose_about
}

choose_about() {
    xdotool key a
    wait_for 30 "the About box" find_about
    wait_for 30 "the About box to be active" is_active "$about"
}

find_about() {
    about=$(visible_window '^About$')
    [[ -n $about ]]
}

# close_about: Escape ends the About box and the main window is active again.
close_about() {
    xdotool key Escape
    wait_for 30 "the About box to close" window_gone '^About$'
    wait_for 30 "Pelkin's window to be active again" is_active "$main"
}

find_browser() {
    browser=$(visible_window '^Browse for Folder$')
    [[ -n $browser ]]
}
