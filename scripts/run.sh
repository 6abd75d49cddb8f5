#!/usr/bin/env bash
# Installs what is missing, builds Pelkin in build/run (a folder of its own: a plain
# Release build, without the tests and the package's flags) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/deps.sh run

cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/run --parallel "$(nproc)"

# Pelkin itself says so, and exits non-zero, when there is no desktop session.
exec build/run/app/pelkin
