#!/usr/bin/env bash
# Checks that two builds of the Debian packages are byte for byte the same:
#   packaging/check_reproducible.sh FOLDER FOLDER_AGAIN
# Each folder holds the .deb files of one run of scripts/package.sh; both must hold the
# same packages with the same bytes.
set -euo pipefail
first=$1
again=$2
fail() { echo "reproducible: FAILED: $*" >&2; exit 1; }

names() { (cd "$1" && ls -- *.deb); }
[[ -n $(names "$first") && $(names "$first") == "$(names "$again")" ]] ||
    fail "the two builds made different packages: $(names "$first" | xargs) / $(names "$again" | xargs)"
for deb in $(names "$first"); do
    cmp -s "$first/$deb" "$again/$deb" ||
        fail "$deb differs between the two builds ($(sha256sum "$first/$deb" "$again/$deb" | cut -c1-16 | xargs))"
    echo "reproducible: $deb is byte for byte the same: $(sha256sum "$first/$deb" | cut -d' ' -f1)"
done
