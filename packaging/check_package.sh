#!/usr/bin/env bash
# Checks the Debian packages as a user gets them:
#   packaging/check_package.sh PELKIN_FIND_DEB PELKIN_DEB
# - lintian (pedantic, info and experimental tags) finds nothing in either, in their
#   -dbgsym packages beside them, nor in the source package where its .dsc is there;
# - the control fields: pelkin-find depends on no Qt and no X, is Multi-Arch: foreign
#   and breaks and replaces the single pelkin package of before; pelkin depends on
#   what its program links and the desktop opener, and recommends pelkin-find and Qt's Wayland
#   platform; each -dbgsym package holds the debugging symbols of its program;
# - each package holds exactly its expected files, owned by root, with Debian's
#   modes, no RUNPATH in its programs; the copyright file in Debian's machine-readable
#   format with the MIT (Expat) licence of LICENSE, the README as the source has it,
#   the metadata's release as the program's changelog's latest, the Debian changelog's
#   latest as the package's version;
# - unpacked into a temporary folder: its pelkin-find searches that folder, and
#   bash-completion, fish and man find its completions and pages there;
# - on a machine that may be changed (root and PELKIN_TEST_INSTALL=1, as CI sets it):
#   apt-get installs both, /usr/bin/pelkin-find runs, apt-get removes them again;
# - installed on clean Debian 12 roots, with and without recommends, where mmdebstrap
#   is there (packaging/check_clean_root.sh).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
(($# == 2)) || { echo "usage: $0 PELKIN_FIND_DEB PELKIN_DEB" >&2; exit 2; }
find_deb=$(realpath "$1")
desktop_deb=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step() { echo "package: $*"; }
fail() { echo "package: FAILED: $*" >&2; exit 1; }

field() { dpkg-deb --field "$1" "$2"; }
# has_relation LIST NAME: whether the comma-separated relation LIST names the package NAME.
has_relation() { [[ ", $1," == *", $2"[\ ,]* ]]; }
version=$(field "$desktop_deb" Version)
upstream_version=${version%-*}
architecture=$(dpkg --print-architecture)
folder=$(dirname "$find_deb")
debug_debs=()
for package in pelkin-find pelkin; do
    debug_debs+=("$folder/$package-dbgsym_${version}_$architecture.deb")
    [[ -f ${debug_debs[-1]} ]] || fail "no ${debug_debs[-1]}"
done
dsc=()
[[ -f $folder/pelkin_$version.dsc ]] && dsc=("$folder/pelkin_$version.dsc")

# Silent: no tag of any level, the overrides' reasons in debian/*lintian-overrides.
step "lintian $(lintian --version | cut -d' ' -f2) on ${dsc[*]:+the source package, }both packages and their -dbgsym packages"
tags=$(lintian --pedantic --display-info --display-experimental "${dsc[@]}" "$find_deb" "$desktop_deb" \
    "${debug_debs[@]}" 2>&1 | grep -v '^running with root privileges is not recommended!$' || true)
[[ -z $tags ]] || fail "lintian: $tags"

step "control fields"
for deb in "$find_deb" "$desktop_deb"; do
    package=$(field "$deb" Package)
    # No Source field where the source is named as the package.
    source=$(field "$deb" Source)
    source=${source:-$package}
    [[ $(field "$deb" Section) == utils && $source == pelkin && -n $(field "$deb" Maintainer) ]] ||
        fail "$package: section, source or maintainer: $(field "$deb" Section) / $source / $(field "$deb" Maintainer)"
    [[ $(field "$deb" Version) == "$version" ]] || fail "$package has version $(field "$deb" Version), not $version"
    [[ $(basename "$deb") == "${package}_${version}_$architecture.deb" ]] || fail "file name $(basename "$deb")"
    # No Homepage rather than a placeholder one.
    [[ -z $(field "$deb" Homepage) ]] || fail "$package names a homepage: $(field "$deb" Homepage)"
done
[[ $(field "$find_deb" Package) == pelkin-find && $(field "$desktop_deb" Package) == pelkin ]] ||
    fail "the packages are $(field "$find_deb" Package) and $(field "$desktop_deb" Package), not pelkin-find and pelkin"
# pelkin-find takes its files over from the single pelkin package of version 1.0.0.1.
for relation in Breaks Replaces; do
    [[ $(field "$find_deb" $relation) == "pelkin (<< 1.0.0.1-1)" ]] ||
        fail "pelkin-find's $relation is '$(field "$find_deb" $relation)', not 'pelkin (<< 1.0.0.1-1)'"
    [[ -z $(field "$desktop_deb" $relation) ]] || fail "pelkin has $relation: $(field "$desktop_deb" $relation)"
done
[[ $(field "$find_deb" Multi-Arch) == foreign ]] || fail "pelkin-find is Multi-Arch: '$(field "$find_deb" Multi-Arch)'"
find_depends=$(field "$find_deb" Depends)
has_relation "$find_depends" libc6 || fail "pelkin-find's Depends lacks libc6: $find_depends"
! grep -Eq '(^|, )(lib(qt|x11|xcb|wayland|gl|egl)|xdg-utils)' <<<"$find_depends" || fail "pelkin-find depends on a desktop library: $find_depends"
[[ -z $(field "$find_deb" Recommends) ]] || fail "pelkin-find recommends $(field "$find_deb" Recommends)"
desktop_depends=$(field "$desktop_deb" Depends)
for dependency in xdg-utils libc6 libqt6widgets6; do
    has_relation "$desktop_depends" "$dependency" || fail "pelkin's Depends lacks $dependency: $desktop_depends"
done
! has_relation "$desktop_depends" pelkin-find || fail "pelkin depends on pelkin-find, which it does not use"
[[ $(field "$desktop_deb" Recommends) == "pelkin-find, qt6-wayland" ]] ||
    fail "pelkin recommends '$(field "$desktop_deb" Recommends)', not pelkin-find and qt6-wayland"

# expect_contents DEB FILES: the package holds exactly FILES and the folders they are in,
# owned by root with Debian's modes.
expect_contents() {
    local deb=$1 files=$2 folders contents listed expected mode owner path want
    folders=$(while read -r path; do
        while [[ $path == */* ]]; do path=${path%/*}; echo "$path/"; done
    done <<<"$files" | sort -u)
    contents=$(dpkg-deb --contents "$deb")
    listed=$(awk '{ print $6 }' <<<"$contents" | sed 's|^\./||' | grep -v '^$' | sort)
    expected=$(sort <<<"$files"$'\n'"$folders")
    if [[ $listed != "$expected" ]]; then
        diff <(echo "$expected") <(echo "$listed") >&2 || true
        fail "$(basename "$deb") does not hold exactly the expected files (< expected, > in the package)"
    fi
    while read -r mode owner _ _ _ path; do
        case $path in
        */) want=drwxr-xr-x ;;
        ./usr/bin/*) want=-rwxr-xr-x ;;
        *) want=-rw-r--r-- ;;
        esac
        [[ $mode == "$want" && $owner == root/root ]] || fail "$path is $mode $owner, not $want root/root"
    done <<<"$contents"
}
step "contents"
expect_contents "$find_deb" "usr/bin/pelkin-find
usr/share/bash-completion/completions/pelkin-find
usr/share/doc/pelkin-find/README.md.gz
usr/share/doc/pelkin-find/changelog.Debian.gz
usr/share/doc/pelkin-find/changelog.gz
usr/share/doc/pelkin-find/copyright
usr/share/fish/vendor_completions.d/pelkin-find.fish
usr/share/man/man1/pelkin-find.1.gz
usr/share/zsh/vendor-completions/_pelkin-find"
expect_contents "$desktop_deb" "usr/bin/pelkin
usr/share/applications/org.pelkin.Pelkin.desktop
usr/share/doc/pelkin/README.md.gz
usr/share/doc/pelkin/changelog.Debian.gz
usr/share/doc/pelkin/changelog.gz
usr/share/doc/pelkin/copyright
usr/share/icons/hicolor/128x128/apps/org.pelkin.Pelkin.png
usr/share/icons/hicolor/16x16/apps/org.pelkin.Pelkin.png
usr/share/icons/hicolor/256x256/apps/org.pelkin.Pelkin.png
usr/share/icons/hicolor/32x32/apps/org.pelkin.Pelkin.png
usr/share/icons/hicolor/48x48/apps/org.pelkin.Pelkin.png
usr/share/icons/hicolor/64x64/apps/org.pelkin.Pelkin.png
usr/share/icons/hicolor/scalable/apps/org.pelkin.Pelkin.svg
usr/share/man/man1/pelkin.1.gz
usr/share/metainfo/org.pelkin.Pelkin.metainfo.xml"

step "unpacked into a temporary folder"
root=$work/unpacked
dpkg-deb -x "$find_deb" "$root"
dpkg-deb -x "$desktop_deb" "$root"
for program in pelkin pelkin-find; do
    ! readelf -d "$root/usr/bin/$program" | grep -E 'RPATH|RUNPATH' || fail "$program has a RUNPATH"
    ! ldd "$root/usr/bin/$program" | grep 'not found' || fail "$program misses a library"
done
find=$root/usr/bin/pelkin-find
[[ $("$find" --version) == "pelkin-find $upstream_version" ]] || fail "pelkin-find --version: $("$find" --version)"
for package in pelkin-find pelkin; do
    doc=$root/usr/share/doc/$package
    gzip -dc "$doc/README.md.gz" | cmp -s - "$source_dir/README.md" || fail "$package's README is not the source's"
    # The licence: Debian's machine-readable format, naming the licence of LICENSE.
    copyright=$doc/copyright
    head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "$package's copyright file is not in Debian's machine-readable format"
    grep -qx 'License: Expat' "$copyright" || fail "$package's copyright file names no Expat (MIT) licence"
    ! grep -qi 'all rights reserved' "$copyright" || fail "$package's copyright file reserves all rights"
    licence_text=$(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE" | sed 's/^$/./; s/^/ /')
    [[ $(sed -n '/^ Permission is hereby granted/,$p' "$copyright") == "$licence_text" ]] ||
        fail "$package's copyright file does not hold the licence of LICENSE"
done
gzip -dc "$root/usr/share/doc/pelkin/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[[ $changelog_version == "$upstream_version" ]] ||
    fail "the program's changelog's latest version is $changelog_version, the package's $upstream_version"
gzip -dc "$root/usr/share/doc/pelkin/changelog.Debian.gz" >"$work/changelog.Debian"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog.Debian" -S Version)
[[ $changelog_version == "$version" ]] || fail "the Debian changelog's latest version is $changelog_version, the package's $version"
for changelog in changelog.gz changelog.Debian.gz; do
    cmp -s "$root/usr/share/doc/pelkin/$changelog" "$root/usr/share/doc/pelkin-find/$changelog" ||
        fail "the two packages carry different files $changelog"
done
# The debugging symbols: each -dbgsym package names the build ID of its program and
# holds its symbols where gdb looks for them.
for deb in "${debug_debs[@]}"; do
    program=$(field "$deb" Package)
    program=${program%-dbgsym}
    build_id=$(readelf -n "$root/usr/bin/$program" | awk '/Build ID:/ { print $3 }')
    [[ -n $build_id && $(field "$deb" Build-Ids) == "$build_id" ]] ||
        fail "$(basename "$deb") names build ID '$(field "$deb" Build-Ids)', $program has '$build_id'"
    [[ $(field "$deb" Depends) == "$program (= $version)" ]] || fail "$(basename "$deb") depends on $(field "$deb" Depends)"
    grep -q "\./usr/lib/debug/\.build-id/${build_id:0:2}/${build_id:2}\.debug\$" <<<"$(dpkg-deb --contents "$deb")" ||
        fail "$(basename "$deb") holds no symbols for build ID $build_id"
done
# The metadata's licence, and its release: the program's changelog's latest, with its date.
metainfo=$root/usr/share/metainfo/org.pelkin.Pelkin.metainfo.xml
release_date=$(date -u -d "@$(dpkg-parsechangelog -l "$work/changelog" -S Timestamp)" +%F)
grep -q "<release version=\"$upstream_version\" date=\"$release_date\"" "$metainfo" ||
    fail "the metadata's release is not $upstream_version of $release_date: $(grep '<release ' "$metainfo")"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metadata's project licence is not MIT"
! grep -q 'example\.org' "$metainfo" "$root/usr/share/applications/org.pelkin.Pelkin.desktop" ||
    fail "the desktop entry or the metadata names a placeholder address"
# A search of the unpacked tree, against grep's reading of the one file it must find.
entry=$root/usr/share/applications/org.pelkin.Pelkin.desktop
rows=$("$find" -s -p '*.desktop' 'Exec=' "$root")
[[ $rows == "$entry:$(grep -n 'Exec=' "$entry")" ]] || fail "the search gave: $rows"
step "pelkin-find searched the unpacked tree: $rows"

step "the shells and man find the completions and pages where the packages put them"
[[ $(pkg-config --variable=completionsdir bash-completion) == /usr/share/bash-completion/completions ]] ||
    fail "bash-completion looks in $(pkg-config --variable=completionsdir bash-completion)"
loaded=$(XDG_DATA_DIRS=$root/usr/share bash --norc --noprofile -c \
    'source /usr/share/bash-completion/bash_completion; __load_completion pelkin-find && complete -p pelkin-find')
[[ $loaded == "complete -F "*" pelkin-find" ]] || fail "bash-completion did not load it: $loaded"
# fish loads the completions of programs on PATH; a home of its own keeps the user's settings out.
[[ $(PATH=$root/usr/bin:$PATH HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data \
     XDG_DATA_DIRS=$root/usr/share fish -c 'complete -C"pelkin-find --match-c"') == --match-case* ]] ||
    fail "fish did not load its completion"
zsh -fc 'print -l $fpath' | grep -qx /usr/share/zsh/vendor-completions || fail "zsh does not look in vendor-completions"
for page in pelkin pelkin-find; do
    [[ $(MANPATH=$root/usr/share/man man -w "$page") == "$root/usr/share/man/man1/$page.1.gz" ]] ||
        fail "man does not find $page(1)"
done

# Clean Debian roots, where mmdebstrap can make them; they change nothing outside them.
"$source_dir/packaging/check_clean_root.sh" "$find_deb" "$desktop_deb"

# Installing changes the machine: only where that is wanted, never a pelkin that is there.
if [[ $EUID -ne 0 || ${PELKIN_TEST_INSTALL:-} != 1 ]]; then
    step "skipped installing with apt-get: that needs root and PELKIN_TEST_INSTALL=1 (a machine that may be changed, as CI's)"
    exit 0
fi
for package in pelkin pelkin-find; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        step "skipped installing with apt-get: a $package package is installed here already and is left as it is"
        exit 0
    fi
done
step "apt-get install"
chmod 755 "$work"  # apt reads the packages as its own unprivileged user
cp "$find_deb" "$desktop_deb" "$work/"
remove() { DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=300 pelkin pelkin-find; }
trap 'remove >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 \
    "$work/$(basename "$find_deb")" "$work/$(basename "$desktop_deb")"
[[ $(/usr/bin/pelkin-find --version) == "pelkin-find $upstream_version" ]] || fail "/usr/bin/pelkin-find --version"
[[ $(man -w pelkin-find) == /usr/share/man/man1/pelkin-find.1.gz ]] || fail "man -w pelkin-find"
step "installed: $(/usr/bin/pelkin-find --version) from /usr/bin"
step "apt-get remove"
remove
trap 'rm -rf "$work"' EXIT
[[ ! -e /usr/bin/pelkin-find && ! -e /usr/bin/pelkin ]] || fail "the programs are still there after removing"
for package in pelkin pelkin-find; do
    ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'installed' || fail "dpkg still lists $package as installed"
done
step "removed again"
