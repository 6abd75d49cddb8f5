#!/usr/bin/env bash
# Checks that two builds of the Debian packages are byte for byte the same:
#   packaging/check_reproducible.sh FOLDER FOLDER_AGAIN
# Each folder holds the .deb files of one run of scripts/package.sh, the -dbgsym
# packages among them; both must hold the same packages with the same bytes. The test
# command makes the two under different umasks, time zones, locales and build folders.
set -euo pipefail
first=$1
again=$2
fail() { echo "reproducible: FAILED: $*" >&2; exit 1; }

names() { (cd "$1" && ls -- *.deb); }
[[ -n $(names "$first") && $(names "$first") == "$(names "$again")" ]] ||
    fail "the two builds made different packages: $(names "$first" | xargs) / $(names "$again" | xargs)"
names "$first" | grep -q -- '-dbgsym_' || fail "no -dbgsym package among $(names "$first" | xargs)"
for deb in $(names "$first"); do
    if ! cmp -s "$first/$deb" "$again/$deb"; then
        # Which members differ, and how the files in them are listed.
        for folder in "$first" "$again"; do
            echo "$folder/$deb:" >&2
            ar tv "$folder/$deb" >&2
        done
        diff <(dpkg-deb --contents "$first/$deb") <(dpkg-deb --contents "$again/$deb") >&2 || true
        fail "$deb differs between the two builds ($(sha256sum "$first/$deb" "$again/$deb" | cut -c1-16 | xargs))"
    fi
    echo "reproducible: $deb is byte for byte the same: $(sha256sum "$first/$deb" | cut -d' ' -f1)"
done
