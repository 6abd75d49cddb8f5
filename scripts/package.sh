#!/usr/bin/env bash
# Makes the Debian packages: installs what is missing, builds Release with Debian's
# build flags and leaves build/package/pelkin-find_<version>_<architecture>.deb and
# build/package/pelkin_<version>_<architecture>.deb.
#   ./scripts/package.sh [--output DIR] [BUILD_DIR [CMAKE_OPTION...]]
# BUILD_DIR is build/deb unless given: a folder of its own, so that Debian's flags stay
# out of other builds. The test command hands over its own Release build, so that the
# packages it checks are made from the build whose tests ran, and makes them a second
# time from build/deb to see that they come out byte for byte the same.
# The packages are reproducible: every time in them is the time of the last commit
# (SOURCE_DATE_EPOCH; outside a git clone, the time of the changelog's latest entry).
set -euo pipefail
cd "$(dirname "$0")/.."
packages=$PWD/build/package
if [[ ${1:-} == --output ]]; then
    packages=$(realpath -m "$2")
    shift 2
fi
build=${1:-build/deb}
shift || true

./scripts/deps.sh package

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || dpkg-parsechangelog -l packaging/changelog -S Timestamp)
fi
export SOURCE_DATE_EPOCH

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

mkdir -p "$packages"
rm -f "$packages"/*.deb
cpack --config "$build/CPackConfig.cmake" -B "$packages"
echo "Made:" "$packages"/*.deb
