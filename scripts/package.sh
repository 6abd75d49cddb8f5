#!/usr/bin/env bash
# Makes the Debian package: installs what is missing, builds Release with Debian's
# build flags and leaves build/package/pelkin_<version>_<architecture>.deb.
#   ./scripts/package.sh [BUILD_DIR [CMAKE_OPTION...]]     (default: build/release)
# The test command hands over its own Release build, so that the package it checks
# is made from the build whose tests ran.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
shift || true

./scripts/deps.sh

# What Debian builds the programs it ships with (dpkg-buildflags): hardening, all
# of it. CMake's Release flags set the optimisation, and there is no debug package,
# so -g and -O2 are left out.
debian_flags()
{
    DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP="-g -O2" dpkg-buildflags --get "$1"
}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="$(debian_flags CPPFLAGS) $(debian_flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(debian_flags LDFLAGS)" "$@"
cmake --build "$build" --parallel "$(nproc)"

packages=$PWD/build/package
rm -f "$packages"/*.deb
cpack --config "$build/CPackConfig.cmake" -B "$packages"
echo "Made $(ls "$packages"/*.deb)"
