#!/usr/bin/env bash
# Makes the package that the upgrade checks start from: the single pelkin 1.0.0.1 of
# before the split into pelkin-find and pelkin, which held /usr/bin/pelkin-find,
# built from its own commit by its own scripts/package.sh in a temporary worktree.
#   packaging/make_presplit_package.sh OUTPUT_DEB
# Prints nothing but what the build says; OUTPUT_DEB is kept, so a repeat is quick.
# Exits with 77 where this folder is not the top of a git clone that holds the commit.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
output=$(realpath -m "$1")
# The last commit at which the packages were the one pelkin package.
commit=115bd1193909e0e8316300255fbb64888a6b4e46
[[ -s $output ]] && exit 0
[[ $(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null || true) == "$source_dir" ]] &&
    git -C "$source_dir" cat-file -e "$commit^{commit}" 2>/dev/null || exit 77

work=$(mktemp -d)
cleanup() {
    git -C "$source_dir" worktree remove --force "$work/src" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
git -C "$source_dir" worktree add --quiet --detach "$work/src" "$commit"
# Its tests and benchmarks are not needed: only the package.
(cd "$work/src" && ./scripts/package.sh "$work/build" -DPELKIN_BUILD_TESTS=OFF -DPELKIN_BUILD_BENCH=OFF)
mkdir -p "$(dirname "$output")"
cp "$work/src/build/package/pelkin_1.0.0.1_$(dpkg --print-architecture).deb" "$output.partial"
mv "$output.partial" "$output"
