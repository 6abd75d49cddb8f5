#!/usr/bin/env bash
# The result list's focused row on the screen under Fusion, Adwaita and
# Adwaita-Dark: its frame stands out at least 3:1 against the row's background
# and against the selection colour, the row selected or not. The rows are found
# through the accessibility bus, the colours read from a picture of the screen.
# Usage: focus_marker.sh PELKIN
# The test command gives it a second try: it waits on the X server, openbox and the
# accessibility bus, processes of their own that a loaded machine may keep waiting.
PELKIN=$1
source "$(dirname "$0")/session.sh"
need import convert
need_python pyatspi

start_x
start_session_bus
run_python_check focus_marker
