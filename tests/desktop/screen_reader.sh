#!/usr/bin/env bash
# Orca, Debian's screen reader, with Pelkin: what it says after every search, the
# same search twice included. Orca's speech goes to a log (speech_log.py) rather
# than to a synthesizer, and its debug output is kept for when the check fails.
# Usage: screen_reader.sh PELKIN
PELKIN=$1
source "$(dirname "$0")/session.sh"
need orca
need_python pyatspi orca

start_x
start_session_bus
run_python_check screen_reader
