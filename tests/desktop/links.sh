#!/usr/bin/env bash
# The About box's links with the real pointer and the desktop's real opener
# (xdg-open, from xdg-utils, handing web and mail links to the handler the session
# names for them, see own_link_handler): a link opens exactly when the left button
# is released over it, whatever was pressed.
# Usage: links.sh PELKIN
# The test command gives it a second try: it waits on the X server, openbox and
# xdg-open, each a process of its own that a loaded machine may keep waiting.
PELKIN=$1
source "$(dirname "$0")/session.sh"
need import convert compare xdg-open

start_x
xdotool mousemove 0 0
start_pelkin
open_about_by_pointer

# The links are the two lowest runs of blue rows (the icon above has blue in it too).
wait_for 30 "the About box to be painted" settled "$about" "$work/about.png"
mapfile -t links < <(link_runs "$work/about.png")
((${#links[@]} >= 2)) || fail "no two blue links in the About box"
read -r web_x web_y <<<"${links[-2]}"
read -r mail_x mail_y <<<"${links[-1]}"
read -r _ _ _ about_h < <(geometry "$about")
away_x=2 away_y=$((about_h - 2))
on() { echo "--window $about $1 $2"; }

# Pressed on the web link, released away from it: nothing opens.
xdotool mousemove $(on "$web_x" "$web_y") mousedown 1 mousemove $(on $away_x $away_y) mouseup 1
# Pressed away, released on the mail link: it opens.
xdotool mousemove $(on $away_x $away_y) mousedown 1 mousemove $(on "$mail_x" "$mail_y") mouseup 1
wait_for 60 "the mail link to open" grep -q '^mailto:' "$work/opened"
# A click on the web link opens it.
xdotool mousemove $(on "$web_x" "$web_y") click 1
wait_for 60 "the web link to open" grep -q '^http' "$work/opened"

mapfile -t opened <"$work/opened"
[[ ${#opened[@]} == 2 && ${opened[0]} == mailto:* && ${opened[1]} == http* ]] ||
    fail "the links opened, in this order: ${opened[*]}"
close_about
xdotool key Escape
expect_exit 0
echo "PASSED: links open exactly when released over them"
