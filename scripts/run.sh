#!/usr/bin/env bash
# Installs what is missing, builds Pelkin and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --parallel "$(nproc)"

# Pelkin itself says so, and exits non-zero, when there is no desktop session.
exec build/release/app/pelkin
