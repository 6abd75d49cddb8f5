#!/usr/bin/env bash
# What a screen reader finds through the accessibility bus (AT-SPI): the boxes
# named by their labels, "..." by what it does, a description change of the result
# list after every search, the list's headings and cells with the focus followed
# into them and their Open action, the folder tree without a heading, and the
# About box's links as links with a press action, reached by Tab.
# Usage: accessibility.sh PELKIN
# The test command gives it a second try: it waits on the X server, openbox and the
# accessibility bus, processes of their own that a loaded machine may keep waiting.
PELKIN=$1
source "$(dirname "$0")/session.sh"
need_python pyatspi

start_x
start_session_bus
run_python_check accessibility
