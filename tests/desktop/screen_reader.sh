#!/usr/bin/env bash
# Orca, Debian's screen reader, with Pelkin: what it says after every search, the
# same search twice included. Orca's speech goes to a log (speech_log.py) rather
# than to a synthesizer, and its debug output is kept for when the check fails.
# Usage: screen_reader.sh PELKIN
PELKIN=$1
source "$(dirname "$0")/session.sh"
# With Orca listening, Qt's accessibility bridge may still hold an object of its own
# when Pelkin quits under load (a leak report of Qt's frames only, now and then, in the
# sanitizer build). Leaks are checked by the offscreen window tests; not here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
need orca
need_python pyatspi orca

start_x
start_session_bus
run_python_check screen_reader
