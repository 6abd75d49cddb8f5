#!/usr/bin/env bash
# Installs what is missing, builds Pelkin and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --parallel "$(nproc)"

if [[ -x build/release/app/pelkin ]]; then
    exec build/release/app/pelkin "$@"
fi
echo "Built everything; the desktop window does not exist yet. Search with build/release/cli/pelkin-find." >&2
