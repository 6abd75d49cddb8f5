#!/usr/bin/env bash
# Makes docs/screenshot.png: Pelkin under a virtual X server (the desktop checks'
# session: Xvfb and openbox), searching a small sample folder as a user would
# (typing, Enter), the window then captured.
# Usage: scripts/screenshot.sh [BUILD_DIR]   (default build/release, built if missing)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/release}

if [[ ! -x $build/app/pelkin ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build "$build" --parallel "$(nproc)"
fi

PELKIN=$build/app/pelkin
source "$root/tests/desktop/session.sh"
need import

# The sample folder the window searches, at a short fixed path for a readable picture.
sample=/tmp/pelkin-sample
trap 'cleanup; rm -rf "$sample"' EXIT
rm -rf "$sample"
mkdir -p "$sample/src" "$sample/include" "$sample/notes"
cat > "$sample/src/main.cpp" <<'TEXT'
#include "config.h"
// Reads the configuration once at start-up.
int main() { return load_config("app.conf") ? 0 : 1; }
TEXT
cat > "$sample/include/config.h" <<'TEXT'
#pragma once
// Loads the configuration file; false when it is missing.
bool load_config(const char* path);
TEXT
cat > "$sample/notes/todo.txt" <<'TEXT'
Move the configuration into one file.
Document every configuration key.
TEXT

start_x
start_pelkin QT_QPA_PLATFORM=xcb
window=$main

xdotool windowsize "$window" 760 460
xdotool windowmove "$window" 0 0
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.5
xdotool type --delay 20 "configuration"
xdotool key Tab Tab Tab
xdotool type --delay 5 "$sample"
xdotool key Return
sleep 1

mkdir -p docs
import -window "$window" "$root/docs/screenshot.png"
echo "Wrote docs/screenshot.png"
