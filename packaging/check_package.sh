#!/usr/bin/env bash
# Checks the Debian package as a user gets it:  packaging/check_package.sh PACKAGE.deb
# - lintian finds no error and no warning (and prints everything it finds);
# - the control fields, and the package holds exactly the expected files, owned by
#   root, with Debian's modes, no RUNPATH in its programs;
# - unpacked into a temporary folder: its pelkin-find searches that folder, and
#   bash-completion, fish and man find its completions and pages there;
# - on a machine that may be changed (root and PELKIN_TEST_INSTALL=1, as CI sets it):
#   apt-get installs it, /usr/bin/pelkin-find runs, apt-get removes it again.
set -euo pipefail
deb=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step() { echo "package: $*"; }
fail() { echo "package: FAILED: $*" >&2; exit 1; }

step "lintian $(lintian --version | cut -d' ' -f2)"
lintian --info --display-info --display-experimental --pedantic --show-overrides --fail-on error,warning "$deb" ||
    fail "lintian found errors or warnings"

field() { dpkg-deb --field "$deb" "$1"; }
version=$(field Version)
step "control fields"
[[ $(field Package) == pelkin && $(field Section) == utils && -n $(field Maintainer) ]] ||
    fail "package, section or maintainer: $(field Package) / $(field Section) / $(field Maintainer)"
[[ $(basename "$deb") == "pelkin_${version}_$(dpkg --print-architecture).deb" ]] || fail "file name $(basename "$deb")"
for dependency in xdg-utils libc6 libqt6widgets6; do
    [[ ", $(field Depends)," == *", $dependency"[\ ,]* ]] || fail "Depends lacks $dependency: $(field Depends)"
done

step "contents"
expected_files="usr/bin/pelkin
usr/bin/pelkin-find
usr/share/applications/org.pelkin.Pelkin.desktop
usr/share/bash-completion/completions/pelkin-find
usr/share/doc/pelkin/changelog.gz
usr/share/doc/pelkin/copyright
usr/share/fish/vendor_completions.d/pelkin-find.fish
usr/share/icons/hicolor/128x128/apps/org.pelkin.Pelkin.png
usr/share/icons/hicolor/16x16/apps/org.pelkin.Pelkin.png
usr/share/icons/hicolor/256x256/apps/org.pelkin.Pelkin.png
usr/share/icons/hicolor/32x32/apps/org.pelkin.Pelkin.png
usr/share/icons/hicolor/48x48/apps/org.pelkin.Pelkin.png
usr/share/icons/hicolor/64x64/apps/org.pelkin.Pelkin.png
usr/share/icons/hicolor/scalable/apps/org.pelkin.Pelkin.svg
usr/share/man/man1/pelkin-find.1.gz
usr/share/man/man1/pelkin.1.gz
usr/share/metainfo/org.pelkin.Pelkin.metainfo.xml
usr/share/zsh/vendor-completions/_pelkin-find"
# Every folder the files are in, and nothing else.
expected_folders=$(while read -r path; do
    while [[ $path == */* ]]; do path=${path%/*}; echo "$path/"; done
done <<<"$expected_files" | sort -u)
contents=$(dpkg-deb --contents "$deb")
listed=$(awk '{ print $6 }' <<<"$contents" | sed 's|^\./||' | grep -v '^$' | sort)
expected=$(sort <<<"$expected_files"$'\n'"$expected_folders")
if [[ $listed != "$expected" ]]; then
    diff <(echo "$expected") <(echo "$listed") >&2 || true
    fail "the package does not hold exactly the expected files (< expected, > in the package)"
fi
while read -r mode owner _ _ _ path; do
    case $path in
    */) want=drwxr-xr-x ;;
    ./usr/bin/*) want=-rwxr-xr-x ;;
    *) want=-rw-r--r-- ;;
    esac
    [[ $mode == "$want" && $owner == root/root ]] || fail "$path is $mode $owner, not $want root/root"
done <<<"$contents"

step "unpacked into a temporary folder"
root=$work/unpacked
dpkg-deb -x "$deb" "$root"
for program in pelkin pelkin-find; do
    ! readelf -d "$root/usr/bin/$program" | grep -E 'RPATH|RUNPATH' || fail "$program has a RUNPATH"
    ! ldd "$root/usr/bin/$program" | grep 'not found' || fail "$program misses a library"
done
find=$root/usr/bin/pelkin-find
[[ $("$find" --version) == "pelkin-find $version" ]] || fail "pelkin-find --version: $("$find" --version)"
gzip -dc "$root/usr/share/doc/pelkin/changelog.gz" >"$work/changelog"
changelog=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[[ $changelog == "$version" ]] || fail "the changelog's latest version is $changelog, the package's $version"
# A search of the unpacked tree, against grep's reading of the one file it must find.
entry=$root/usr/share/applications/org.pelkin.Pelkin.desktop
rows=$("$find" -s -p '*.desktop' 'Exec=' "$root")
[[ $rows == "$entry:$(grep -n 'Exec=' "$entry")" ]] || fail "the search gave: $rows"
step "pelkin-find searched the unpacked tree: $rows"

step "the shells and man find the completions and pages where the package puts them"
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

# Installing changes the machine: only where that is wanted, never a pelkin that is there.
if [[ $EUID -ne 0 || ${PELKIN_TEST_INSTALL:-} != 1 ]]; then
    step "skipped installing with apt-get: that needs root and PELKIN_TEST_INSTALL=1 (a machine that may be changed, as CI's)"
    exit 0
fi
if dpkg-query -W -f='${Status}' pelkin 2>/dev/null | grep -q 'install ok installed'; then
    step "skipped installing with apt-get: a pelkin package is installed here already and is left as it is"
    exit 0
fi
step "apt-get install"
chmod 755 "$work"  # apt reads the package as its own unprivileged user
cp "$deb" "$work/"
remove() { DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=300 pelkin; }
trap 'remove >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 \
    "$work/$(basename "$deb")"
[[ $(/usr/bin/pelkin-find --version) == "pelkin-find $version" ]] || fail "/usr/bin/pelkin-find --version"
[[ $(man -w pelkin-find) == /usr/share/man/man1/pelkin-find.1.gz ]] || fail "man -w pelkin-find"
step "installed: $(/usr/bin/pelkin-find --version) from /usr/bin"
step "apt-get remove"
remove
trap 'rm -rf "$work"' EXIT
[[ ! -e /usr/bin/pelkin-find && ! -e /usr/bin/pelkin ]] || fail "the programs are still there after removing"
! dpkg-query -W -f='${Status}' pelkin 2>/dev/null | grep -q 'installed' || fail "dpkg still lists pelkin as installed"
step "removed again"
