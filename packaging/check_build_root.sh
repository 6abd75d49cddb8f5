#!/usr/bin/env bash
# Builds the source package as a Debian builder does: on a clean Debian 12 root made
# by mmdebstrap (--variant=buildd: the essential packages and build-essential) with
# only the Build-Depends added, as a user who is not root (Rules-Requires-Root: no),
# without network; the packages it makes hold the same files as those made here.
#   packaging/check_build_root.sh PELKIN_DSC
# The .dsc is the one scripts/package.sh --source leaves beside the packages, with its
# tarballs. The base root (a tarball) and apt's downloads are cached in build/clean-root.
# Skips with a message where mmdebstrap or root is missing.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
dsc=$(realpath "$1")
folder=$(dirname "$dsc")

step() { echo "build root: $*"; }
fail() { echo "build root: FAILED: $*" >&2; exit 1; }
skip() { step "skipped: $*"; exit 0; }
for tool in mmdebstrap unshare chroot; do
    command -v "$tool" >/dev/null 2>&1 || skip "not installed here: $tool (scripts/deps.sh installs it on Debian)"
done
((EUID == 0)) || skip "entering a root needs root (chroot)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cache=$source_dir/build/clean-root
base=$cache/bookworm-buildd.tar
mkdir -p "$cache/archives/partial" "$cache/lists/partial"
if [[ ! -s $base ]]; then
    step "making the base root (mmdebstrap --variant=buildd bookworm) into $base"
    rm -f "$base.partial"
    mmdebstrap --quiet --variant=buildd --format=tar bookworm "$base.partial"
    mv "$base.partial" "$base"
fi

# in_root [--no-network] ROOT COMMAND...: as in check_clean_root.sh, in a mount
# namespace of its own; with --no-network also in a network namespace with nothing in it.
in_root() {
    local network=() root
    if [[ $1 == --no-network ]]; then
        network=(--net)
        shift
    fi
    root=$1
    shift
    unshare --mount "${network[@]}" --propagation private -- /bin/sh -c '
        root=$1 cache=$2
        shift 2
        mount --rbind /dev "$root/dev" &&
            mount -t proc proc "$root/proc" &&
            mount --bind "$cache/archives" "$root/var/cache/apt/archives" &&
            mount --bind "$cache/lists" "$root/var/lib/apt/lists" &&
            exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/build LANG=C.UTF-8 \
                DEBIAN_FRONTEND=noninteractive "$@"' sh "$root" "$cache" "$@"
}

root=$work/root
mkdir "$root"
tar -xf "$base" -C "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -m 755 "$root/build"
# The source package: the .dsc and the tarballs it names.
cp "$dsc" "$root/build/"
for file in $(awk '/^Files:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $3 }' "$dsc"); do
    cp "$folder/$file" "$root/build/"
done
in_root "$root" apt-get update -qq >"$work/update.log" 2>&1 || fail "apt-get update: $(tail -n 5 "$work/update.log")"
before=$(in_root "$root" dpkg-query -W -f '${Package}\n' | sort)
in_root "$root" sh -c "cd /build && dpkg-source -x $(basename "$dsc") source" >"$work/extract.log" 2>&1 ||
    fail "dpkg-source -x: $(tail -n 5 "$work/extract.log")"
in_root "$root" apt-get build-dep -y -qq --no-install-recommends /build/source >"$work/build-dep.log" 2>&1 ||
    fail "apt-get build-dep: $(tail -n 10 "$work/build-dep.log")"
step "installed the Build-Depends and what they need: $(comm -13 <(echo "$before") <(in_root "$root" dpkg-query -W -f '${Package}\n' | sort) | wc -l) packages"

in_root "$root" useradd --no-create-home --home-dir /build builder
in_root "$root" chown -R builder: /build
in_root --no-network "$root" runuser -u builder -- sh -c 'cd /build/source && dpkg-buildpackage -b -us -uc' \
    >"$work/build.log" 2>&1 || fail "dpkg-buildpackage as a user, without network: $(tail -n 20 "$work/build.log")"
step "dpkg-buildpackage -b -us -uc succeeded, as a user who is not root, without network"

# The same packages, holding the same files, as those made here.
listing() { dpkg-deb --contents "$1" | awk '{ print $1, $2, $6 }'; }
made=0
for deb in "$folder"/*.deb; do
    built=$root/build/$(basename "$deb")
    [[ -f $built ]] || fail "the build on the clean root made no $(basename "$deb")"
    if [[ $(basename "$deb") != *-dbgsym_* ]]; then
        diff <(listing "$deb") <(listing "$built") >&2 || fail "$(basename "$deb") holds other files when built on the clean root"
    fi
    made=$((made + 1))
done
[[ $(ls "$root"/build/*.deb | wc -l) == "$made" ]] || fail "the clean root made other packages: $(ls "$root"/build/*.deb | xargs -n1 basename | xargs)"
step "passed: $made packages, each holding the files of the one made here"
