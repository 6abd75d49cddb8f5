#!/usr/bin/env bash
# Where the window manager takes Alt+Space for its own menu (openbox as set up by
# default, like GNOME, KDE and Xfce), the Menu key and Shift+F10 open Pelkin's
# window menu, real keys from the X server, also from the find box, whose own menu
# they would otherwise open.
# Usage: menu_keys.sh PELKIN
# The test command gives it a second try: the keys go through the X server and
# openbox, processes of their own that a loaded machine may keep waiting.
PELKIN=$1
source "$(dirname "$0")/session.sh"

start_x
start_pelkin
for key in Menu shift+F10; do
    open_about_with "$key"
    close_about
done
xdotool key Escape
expect_exit 0
echo "PASSED: the Menu key and Shift+F10 open Pelkin's window menu"
