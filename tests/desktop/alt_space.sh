#!/usr/bin/env bash
# Where the window manager leaves Alt+Space to the program (openbox without key
# bindings), real Alt+Space opens Pelkin's window menu in the main window, and in
# the About box and the folder browser it never presses the focused button.
# Usage: alt_space.sh PELKIN
# The test command gives it a second try: the keys and the pictures go through the
# X server and openbox, processes of their own that a loaded machine may keep waiting.
PELKIN=$1
source "$(dirname "$0")/session.sh"
need import convert compare

cat >"$work/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
XML
start_x "$work/rc.xml"
xdotool mousemove 0 0
start_pelkin

# The About box: its OK button has the focus; after Alt+Space the box still answers
# the pointer (the lowest run of blue rows, below the icon, is the e-mail link, which
# turns from blue to the highlight colour).
open_about_with alt+space
wait_for 30 "the About box to be painted" settled "$about" "$work/about.png"
mapfile -t links < <(link_runs "$work/about.png")
((${#links[@]} >= 1)) || fail "no blue link in the About box"
read -r link_x link_y <<<"${links[-1]}"
xdotool key alt+space
xdotool mousemove --window "$about" "$link_x" "$link_y" 2>/dev/null || fail "the About box is gone after Alt+Space"
wait_for 30 "the About box to answer the pointer after Alt+Space" image_changed "$about" "$work/about.png"
close_about

# The folder browser: Tab puts the focus on OK; after Alt+Space the browser is
# still there for Shift+Tab to take the focus back to the tree.
xdotool key Tab Tab Tab Tab space
wait_for 30 "the folder browser" find_browser
wait_for 30 "the folder browser to be active" is_active "$browser"
wait_for 30 "the folder browser to be painted" settled "$browser" "$work/browser-tree.png"
xdotool key Tab
wait_for 30 "the focus on OK" image_changed "$browser" "$work/browser-tree.png"
wait_for 30 "the folder browser to be painted" settled "$browser" "$work/browser-ok.png"
xdotool key alt+space shift+Tab
wait_for 30 "the folder browser to take Shift+Tab after Alt+Space" image_changed "$browser" "$work/browser-ok.png"
xdotool key Escape
wait_for 30 "the folder browser to close" window_gone '^Browse for Folder$'

# The main window: Alt+Space opens Pelkin's own menu.
wait_for 30 "Pelkin's window to be active again" is_active "$main"
xdotool key alt+space
wait_for 30 "Pelkin's window menu after Alt+Space" popup_open
xdotool key Escape
wait_for 30 "the window menu to close" popup_closed
xdotool key Escape
expect_exit 0
echo "PASSED: Alt+Space opens Pelkin's menu and presses no button"
