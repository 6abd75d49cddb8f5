#!/usr/bin/env bash
# Makes the Debian packages from the source package in debian/: installs what is
# missing, builds with dpkg-buildpackage -b -us -uc (debhelper, Debian's build flags)
# and leaves in build/package (or DIR):
#   pelkin-find_<version>_<architecture>.deb, pelkin_<version>_<architecture>.deb
#   and their -dbgsym packages, with the .buildinfo and .changes files.
#   ./scripts/package.sh [--output DIR] [--work DIR] [--source] [BUILD_DIR [CMAKE_OPTION...]]
# --work DIR: where the copy of the source tree is built (build/deb unless given);
#   dpkg-buildpackage writes into the folder above the tree it builds, so it builds a
#   copy, and the source folder and the folder above it stay as they are.
# --source: also the source package (.dsc, .orig.tar.xz, .debian.tar.xz) in DIR.
# BUILD_DIR [CMAKE_OPTION...]: also a Release build with Debian's hardening flags in
#   that folder, configured with those options: the test command's build, whose tests
#   it runs.
# The packages are reproducible: every time in them is SOURCE_DATE_EPOCH, the time of
# the last commit where this folder is the top of a git clone, otherwise (a tarball,
# also one unpacked inside another repository) that of debian/changelog's latest entry.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
packages=$source_dir/build/package
work=$source_dir/build/deb
with_source=no
while (($# > 0)); do
    case $1 in
    --output) packages=$(realpath -m "$2"); shift 2 ;;
    --work) work=$(realpath -m "$2"); shift 2 ;;
    --source) with_source=yes; shift ;;
    *) break ;;
    esac
done
test_build=${1:-}
shift || true

./scripts/deps.sh package

# A folder inside another repository is not a clone of this one.
in_clone=no
[[ $(git rev-parse --show-toplevel 2>/dev/null || true) == "$source_dir" ]] && in_clone=yes
if [[ -z ${SOURCE_DATE_EPOCH:-} && $in_clone == yes ]]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
fi
# Otherwise dpkg-buildpackage takes it from debian/changelog.

if [[ -n $test_build ]]; then
    # Debian's hardening; CMake's Release flags set the optimisation.
    debian_flags() {
        DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP="-g -O2" dpkg-buildflags --get "$1"
    }
    cmake -S . -B "$test_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS="$(debian_flags CPPFLAGS) $(debian_flags CXXFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(debian_flags LDFLAGS)" "$@"
    cmake --build "$test_build" --parallel "$(nproc)"
fi

name=$(dpkg-parsechangelog -S Source)
version=$(dpkg-parsechangelog -S Version)
upstream_version=${version%-*}
tree=$work/$name-$upstream_version
# Only what an earlier run left there goes: the folder may hold other things.
rm -rf "$tree"
rm -f "$work"/*.deb "$work"/*.buildinfo "$work"/*.changes "$work"/*.dsc "$work"/*.tar.*
mkdir -p "$tree"
# The source as it is here: in a git clone the files git tracks or would, otherwise
# all but build folders; never Python's caches.
if [[ $in_clone == yes ]]; then
    git ls-files -z --cached --others --exclude-standard | grep -zv '__pycache__/' |
        tar -c --null --no-recursion --ignore-failed-read -T - | tar -x -C "$tree"
else
    tar -c --exclude=./build --exclude='./build-*' --exclude=./.cache --exclude=__pycache__ . | tar -x -C "$tree"
fi

if [[ " ${DEB_BUILD_OPTIONS:-} " != *" parallel="* ]]; then
    export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$(nproc)"
fi
# Built as a Debian builder builds it: without a compiler launcher such as ccache,
# whose rewritten paths would change the debugging symbols.
(cd "$tree" && env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER -u CCACHE_BASEDIR \
    dpkg-buildpackage -b -us -uc)

mkdir -p "$packages"
rm -f "$packages"/*.deb "$packages"/*.buildinfo "$packages"/*.changes \
    "$packages"/*.dsc "$packages"/*.tar.*
mv "$work"/*.deb "$work"/*.buildinfo "$work"/*.changes "$packages"/

if [[ $with_source == yes ]]; then
    # The upstream tarball is the cleaned tree without debian/, with the same times and
    # owners whoever makes it.
    (cd "$tree" && debian/rules clean)
    orig=$work/${name}_$upstream_version.orig.tar.xz
    tar -c -C "$work" --exclude="$name-$upstream_version/debian" --sort=name --owner=0 --group=0 \
        --numeric-owner --mode=go-w,a+rX --mtime="@${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Timestamp)}" \
        --clamp-mtime "$name-$upstream_version" | xz -9 -T1 >"$orig"
    (cd "$work" && dpkg-source -b "$name-$upstream_version")
    mv "$work"/*.dsc "$orig" "$work"/*.debian.tar.* "$packages"/
fi
echo "Made:" "$packages"/*
