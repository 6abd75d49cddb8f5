#!/usr/bin/env bash
# Installs the packages on clean Debian 12 roots, as on a fresh system, each package
# on a root of its own, with and without its recommends:
#   packaging/check_clean_root.sh PELKIN_FIND_DEB PELKIN_DEB
# - pelkin-find pulls in no Qt and no X, and searches;
# - pelkin starts on an X server (a private Xvfb outside the root) and ends normally,
#   and on a Wayland session without X (weston): with qt6-wayland, its recommend, in a
#   Wayland window; without it, it says that it needs a desktop session and exits 1;
# - each is purged again with apt-get, with every package it brought: its
#   program gone, the root's packages as before; the package's own purge leaves
#   nothing new, and all of it, without recommends, nothing that was not there before
#   but apt's and dpkg's logs, apt's extended_states and ldconfig's cache (what is
#   left is listed; with recommends, systemd and dbus leave folders of their own);
# - upgrades from the single pelkin 1.0.0.1 package of before the split, which held
#   /usr/bin/pelkin-find (packaging/make_presplit_package.sh builds it from its commit,
#   in a git clone that has it): apt-get installs the files of the new pelkin-find then
#   pelkin, pelkin then pelkin-find, and both at once, and pelkin-find by name from a
#   local archive of the new packages, upgrading pelkin along; after each, every file
#   of both packages is there, dpkg names the right package as its owner and finds it
#   unchanged, and nothing of the old package is left that neither holds.
# The roots are made by mmdebstrap (--variant=apt bookworm) and entered with chroot in
# a mount namespace of their own, so that nothing outside them changes but the cache
# in build/clean-root (the base root as a tarball, the downloaded packages and lists),
# which makes a repeat quick. Skips with a message where mmdebstrap or root is missing.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
find_deb=$(realpath "$1")
desktop_deb=$(realpath "$2")

step() { echo "clean root: $*"; }
skip() {
    step "skipped: $*"
    exit 0
}
missing=()
for tool in mmdebstrap dpkg-scanpackages unshare chroot Xvfb openbox xdotool xprop xwininfo weston; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
((${#missing[@]} == 0)) || skip "not installed here: ${missing[*]} (scripts/deps.sh installs them on Debian)"
((EUID == 0)) || skip "entering a root needs root (chroot)"

source "$source_dir/tests/desktop/session.sh"
step() { echo "clean root: $*"; }

cache=$source_dir/build/clean-root
base=$cache/bookworm-apt.tar
mkdir -p "$cache/archives/partial" "$cache/lists/partial"
if [[ ! -f $base || ! -s $base ]]; then
    step "making the base root (mmdebstrap --variant=apt bookworm) into $base"
    rm -rf "$base" "$base.partial"
    # A name without a known ending would make a folder: the tarball is asked for.
    mmdebstrap --quiet --variant=apt --format=tar bookworm "$base.partial"
    mv "$base.partial" "$base"
fi

# in_root ROOT COMMAND...: runs COMMAND in the root, with /dev, /proc and the caches
# mounted in a mount namespace of its own: every mount ends with it. Each step execs
# the next, so that a command started in the background has the PID it is given.
enter_root=(unshare --mount --propagation private -- /bin/sh -c '
    root=$1 cache=$2
    shift 2
    mount --rbind /dev "$root/dev" &&
        mount -t proc proc "$root/proc" &&
        mount --bind "$cache/archives" "$root/var/cache/apt/archives" &&
        mount --bind "$cache/lists" "$root/var/lib/apt/lists" &&
        exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
            DEBIAN_FRONTEND=noninteractive "$@"' sh)
in_root() {
    local root=$1
    shift
    "${enter_root[@]}" "$root" "$cache" "$@"
}

# The single pelkin package of before the split, where this is a clone that has its commit.
presplit_deb=$cache/presplit/pelkin_1.0.0.1_$(dpkg --print-architecture).deb
status=0
"$source_dir/packaging/make_presplit_package.sh" "$presplit_deb" >"$work/presplit.log" 2>&1 || status=$?
case $status in
0) step "the single pelkin 1.0.0.1 package of before the split: $presplit_deb" ;;
77) presplit_deb= ;;
*) fail "building the package of before the split: $(tail -n 20 "$work/presplit.log")" ;;
esac

# files_in ROOT: every path in the root but the kernel's and the temporary folders.
files_in() {
    (cd "$1" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./sys -o -path ./tmp -o -path ./run \) -prune \
        -o -print | LC_ALL=C sort)
}

# new_root NAME [archive]: a fresh root from the base, with the new packages in
# /tmp/debs (with "archive" also as a local archive that apt knows), the old one in
# /tmp/presplit, and apt's lists brought up to date. Its paths then are listed in
# ROOT.files, its packages in ROOT.packages. Prints its path.
new_root() {
    local root=$work/$1 archive=${2:-}
    mkdir "$root"
    tar -xf "$base" -C "$root"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mkdir -m 755 "$root/tmp/debs"
    install -m 644 "$find_deb" "$desktop_deb" "$root/tmp/debs/"
    if [[ $archive == archive ]]; then
        (cd "$root/tmp/debs" && dpkg-scanpackages --multiversion . >Packages 2>/dev/null)
        echo 'deb [trusted=yes] file:/tmp/debs ./' >"$root/etc/apt/sources.list.d/pelkin.list"
    fi
    if [[ -n $presplit_deb ]]; then
        mkdir -m 755 "$root/tmp/presplit"
        install -m 644 "$presplit_deb" "$root/tmp/presplit/"
    fi
    in_root "$root" apt-get update -qq >"$work/$1-update.log" 2>&1 || fail "apt-get update in $1: $(tail -n 5 "$work/$1-update.log")"
    files_in "$root" >"$root.files"
    packages_in "$root" >"$root.packages"
    echo "$root"
}

packages_in() {
    in_root "$1" dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort
}

# install_in ROOT DEB RECOMMENDS(yes|no): installs the package with apt-get as a user
# would; prints the packages it brought.
install_in() {
    local root=$1 deb=$2 recommends=$3 before option=--no-install-recommends
    [[ $recommends == yes ]] && option=--install-recommends
    before=$(packages_in "$root")
    in_root "$root" apt-get install -y -qq "$option" "/tmp/debs/$(basename "$deb")" >"$root.install.log" 2>&1 ||
        fail "apt-get install $(basename "$deb") $option: $(tail -n 10 "$root.install.log")"
    comm -13 <(echo "$before") <(packages_in "$root")
}

# The paths that may be new after a purge: apt's and dpkg's logs, apt's record of
# which packages were installed as dependencies (extended_states), which the first
# apt-get install makes, and the cache of ldconfig, which the libraries' trigger runs.
allowed_left='^\./var/(log/(apt(/(history|term)\.log|/eipp\.log\.xz)?|dpkg\.log|alternatives\.log)|lib/apt/extended_states|cache/ldconfig/aux-cache)$'

# purge_from ROOT STRICT(yes|no) PACKAGE...: apt-get purges the packages, and then every
# package that came with them (not --autoremove: it keeps what a package of the root
# recommends). The packages' own purge leaves nothing new but apt's and dpkg's logs,
# their programs are gone and dpkg knows them no more; after the rest, the root has the
# packages it had before. What is left then that was not there before the install is
# printed; with STRICT yes it may only be what allowed_left names, otherwise (what
# Debian's packages brought as recommends leave, such as systemd's folders) nothing
# named after pelkin.
purge_from() {
    local root=$1 strict=$2 package left brought
    shift 2
    files_in "$root" >"$root.installed"
    in_root "$root" apt-get purge -y -qq "$@" >"$root.purge.log" 2>&1 ||
        fail "apt-get purge $*: $(tail -n 10 "$root.purge.log")"
    ! comm -13 "$root.installed" <(files_in "$root") | grep -Ev "$allowed_left" >&2 ||
        fail "apt-get purge $* made the files above"
    for package in "$@"; do
        [[ ! -e $root/usr/bin/$package ]] || fail "/usr/bin/$package is still there after apt-get purge $*"
        [[ -z $(in_root "$root" dpkg-query -W -f '${db:Status-Abbrev}' "$package" 2>/dev/null) ]] ||
            fail "dpkg still knows $package after apt-get purge: $(in_root "$root" dpkg-query -W -f '${db:Status-Abbrev}' "$package")"
    done
    brought=$(comm -13 "$root.packages" <(packages_in "$root"))
    if [[ -n $brought ]]; then
        # shellcheck disable=SC2086 # one package name a line
        in_root "$root" apt-get purge -y -qq $brought >"$root.purge.log" 2>&1 ||
            fail "apt-get purge of what came with $*: $(tail -n 10 "$root.purge.log")"
    fi
    diff "$root.packages" <(packages_in "$root") >&2 || fail "apt-get purge $* and what came with them left the packages above changed"
    left=$(comm -13 "$root.files" <(files_in "$root"))
    if [[ $strict == yes ]]; then
        ! grep -Ev "$allowed_left" <<<"$left" >&2 || fail "apt-get purge $* and what came with them left the files above"
    else
        ! grep -i pelkin <<<"$left" >&2 || fail "apt-get purge $* and what came with them left the files above"
    fi
    xargs <<<"$left"
}

# A desktop-library package among the ones brought (Qt, X, Mesa, Wayland).
desktop_libraries() {
    grep -E '^(libqt|qt6-|libx11|libxcb|libxkb|x11-|libgl|libegl|mesa|libwayland|libdrm|xdg-utils)' || true
}

step "base root: $(du -sh "$base" | cut -f1) tarball, packages cached in $cache"
for recommends in no yes; do
    root=$(new_root "find-recommends-$recommends")
    brought=$(install_in "$root" "$find_deb" "$recommends")
    [[ -z $(desktop_libraries <<<"$brought") ]] ||
        fail "pelkin-find (recommends: $recommends) brought desktop libraries: $(desktop_libraries <<<"$brought" | xargs)"
    rows=$(in_root "$root" pelkin-find -s -p '*/copyright' 'License: Expat' /usr/share/doc/pelkin-find)
    [[ $rows == /usr/share/doc/pelkin-find/copyright:*:'License: Expat' ]] || fail "pelkin-find in the root found: $rows"
    left=$(purge_from "$root" yes pelkin-find)
    step "pelkin-find (recommends: $recommends) brought $(wc -l <<<"$brought") package(s): $(xargs <<<"$brought"); it searches; purged, it left: ${left:-nothing}"
    rm -rf "$root"
done

start_x
# start_in_root ROOT NAME ENV=VALUE...: runs the root's pelkin in the background with
# that environment; its output in NAME-out.log and NAME-err.log, its PID in $root_pid.
start_in_root() {
    local root=$1 name=$2
    shift 2
    "${enter_root[@]}" "$root" "$cache" HOME=/tmp/home "$@" /usr/bin/pelkin >"$work/$name-out.log" 2>"$work/$name-err.log" &
    root_pid=$!
    pids+=("$root_pid")
}

# ended_with PID STATUS SECONDS: the process ends within SECONDS with that status.
ended_with() {
    local pid=$1 want=$2 limit=$3 status=0
    wait_for "$limit" "the root's pelkin to end" process_gone "$pid"
    wait "$pid" || status=$?
    [[ $status == "$want" ]] || fail "the root's pelkin ended with status $status, not $want"
}
process_gone() { ! kill -0 "$1" 2>/dev/null; }

# A Wayland window of pelkin's with the desktop entry's app id, in the trace.
wayland_window() {
    grep -q 'xdg_toplevel@[0-9]*\.set_app_id("org.pelkin.Pelkin")' "$1" && grep -q 'wl_surface@[0-9]*\.commit()' "$1"
}

for recommends in no yes; do
    root=$(new_root "pelkin-recommends-$recommends")
    brought=$(install_in "$root" "$desktop_deb" "$recommends")
    with_wayland=no
    grep -qx qt6-wayland <<<"$brought" && with_wayland=yes
    [[ $with_wayland == "$recommends" ]] || fail "qt6-wayland installed: $with_wayland, with recommends: $recommends"
    step "pelkin (recommends: $recommends) brought $(wc -l <<<"$brought") packages"
    mkdir -m 700 "$root/run/pelkin" "$root/tmp/home"

    # On X: the window shows, and Escape ends the program normally.
    name=x-$recommends
    start_in_root "$root" "$name" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR=/run/pelkin
    pelkin_pid=$root_pid
    wait_for 60 "the root's Pelkin window on X" find_main_window
    wait_for 60 "the root's Pelkin window to be active" is_active "$main"
    xdotool key Escape
    ended_with "$root_pid" 0 60
    step "pelkin (recommends: $recommends) started on X and ended with Escape"

    # A Wayland session without X: weston (nested in the X server for its input) with
    # its socket in the root's runtime folder; pelkin is given no X display.
    XDG_RUNTIME_DIR=$root/run/pelkin weston --backend=x11-backend.so --socket=wayland-1 --idle-time=0 \
        --width=1024 --height=700 >"$work/weston-$recommends.log" 2>&1 &
    weston_pid=$!
    pids+=("$weston_pid")
    wait_for 60 "the Wayland compositor" test -S "$root/run/pelkin/wayland-1"
    name=wayland-$recommends
    start_in_root "$root" "$name" XDG_RUNTIME_DIR=/run/pelkin WAYLAND_DISPLAY=wayland-1 WAYLAND_DEBUG=client
    if [[ $recommends == yes ]]; then
        wait_for 60 "the root's Pelkin window on Wayland" wayland_window "$work/$name-err.log"
        kill -0 "$root_pid" 2>/dev/null || fail "the root's pelkin ended on its own on Wayland"
        kill "$root_pid"
        step "pelkin (recommends: yes) started on the Wayland session in a window with its app id"
    else
        ended_with "$root_pid" 1 60
        grep -q 'Pelkin needs a desktop session' "$work/$name-err.log" && grep -q 'qt6-wayland' "$work/$name-err.log" ||
            fail "the root's pelkin without qt6-wayland said: $(cat "$work/$name-err.log")"
        step "pelkin (recommends: no) on the Wayland session: exit 1, \"$(head -n 1 "$work/$name-err.log")\""
    fi
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
    wait "$root_pid" 2>/dev/null || true
    left=$(purge_from "$root" "$([[ $recommends == no ]] && echo yes || echo no)" pelkin)
    step "pelkin (recommends: $recommends) purged with what it brought; it left: ${left:-nothing}"
    rm -rf "$root"
done

# files_belong ROOT: every file of the new packages is in the root, dpkg names the
# package that holds it as its owner and finds it as the package has it; a file of
# the old package that neither holds is gone.
files_belong() {
    local root=$1 deb path owner
    declare -A owner_of=()
    for deb in "$find_deb" "$desktop_deb"; do
        while read -r path; do
            owner_of[$path]=$(dpkg-deb --field "$deb" Package)
        done < <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }')
    done
    while read -r owner path; do
        [[ ${owner_of[$path]:-} == "${owner%:}" ]] || fail "dpkg names ${owner%:} as the owner of $path, not ${owner_of[$path]:-none}"
        [[ -e $root$path ]] || fail "$path of ${owner%:} is missing"
    done < <(in_root "$root" dpkg-query -S "${!owner_of[@]}" 2>&1)
    [[ -z $(in_root "$root" dpkg --verify pelkin pelkin-find) ]] ||
        fail "dpkg --verify: $(in_root "$root" dpkg --verify pelkin pelkin-find)"
    while read -r path; do
        [[ -n ${owner_of[$path]:-} || ! -e $root$path ]] || fail "$path of the old package is left"
    done < <(dpkg-deb --contents "$presplit_deb" | awk '$1 !~ /^d/ { print substr($6, 2) }')
}

# installed_version ROOT PACKAGE: its version, or nothing where it is not installed.
installed_version() {
    in_root "$1" dpkg-query -W -f '${db:Status-Abbrev} ${Version}' "$2" 2>/dev/null | awk '$1 == "ii" { print $2 }'
}

# deb_of PACKAGE: the new package's file.
deb_of() {
    case $1 in
    pelkin-find) echo "$find_deb" ;;
    pelkin) echo "$desktop_deb" ;;
    esac
}

# upgrade NAME HOW GROUP...: the old package installed, then each GROUP of packages
# (comma-separated) in turn: with HOW file, apt-get installs their files, as a user does
# with a download, and no archive has a newer pelkin: pelkin-find must replace the old
# package's files (Replaces), and apt removes the old pelkin, which it breaks; with HOW
# archive, apt-get installs them by name from a local archive of the new packages and
# upgrades the old pelkin along; with HOW recommends, the same with apt's recommends,
# which bring pelkin-find along with the new pelkin. After each step the packages asked
# for so far are installed in their new version (from the archive, pelkin too, and
# pelkin-find where recommends are installed), and without pelkin-find there is no
# /usr/bin/pelkin-find. Then both are purged.
upgrade() {
    local name=$1 how=$2 root group package version asked=() wanted files option=--no-install-recommends
    shift 2
    [[ $how == recommends ]] && option=--install-recommends
    version=$(dpkg-deb --field "$find_deb" Version)
    root=$(new_root "upgrade-$name" "$([[ $how != file ]] && echo archive)")
    in_root "$root" apt-get install -y -qq --no-install-recommends "/tmp/presplit/$(basename "$presplit_deb")" \
        >"$root.old.log" 2>&1 || fail "apt-get install of the old package: $(tail -n 10 "$root.old.log")"
    [[ $(installed_version "$root" pelkin) == 1.0.0.1 && -x $root/usr/bin/pelkin-find ]] ||
        fail "the old package is not installed with /usr/bin/pelkin-find"
    for group; do
        read -ra packages <<<"${group//,/ }"
        files=("${packages[@]}")
        if [[ $how == file ]]; then
            files=()
            for package in "${packages[@]}"; do
                files+=("/tmp/debs/$(basename "$(deb_of "$package")")")
            done
        fi
        in_root "$root" apt-get install -y -qq "$option" "${files[@]}" >"$root.install.log" 2>&1 ||
            fail "$name: apt-get install ${files[*]} over the old package: $(tail -n 10 "$root.install.log")"
        asked+=("${packages[@]}")
        [[ $how == recommends ]] && asked+=(pelkin-find)
        wanted=("${asked[@]}")
        [[ $how != file ]] && wanted+=(pelkin)
        for package in "${wanted[@]}"; do
            [[ $(installed_version "$root" "$package") == "$version" ]] ||
                fail "$name: after $how ${packages[*]}, $package is '$(installed_version "$root" "$package")', not $version"
        done
        if [[ " ${asked[*]} " != *" pelkin-find "* ]]; then
            [[ ! -e $root/usr/bin/pelkin-find ]] || fail "$name: /usr/bin/pelkin-find is there without the package pelkin-find"
        fi
    done
    files_belong "$root"
    step "upgrade from the single pelkin 1.0.0.1, apt-get install by $how: $(sed 's/ / then /g; s/,/ and /g' <<<"$*"): every file where it belongs"
    left=$(purge_from "$root" yes pelkin pelkin-find)
    step "upgrade $name: both purged; they left: ${left:-nothing}"
    rm -rf "$root" "$root".*
}
if [[ -n $presplit_deb ]]; then
    upgrade find-first file pelkin-find pelkin
    upgrade window-first file pelkin pelkin-find
    upgrade both file pelkin,pelkin-find
    upgrade find-from-archive archive pelkin-find
    upgrade window-with-recommends recommends pelkin
else
    step "skipped the upgrades from the package of before the split: not a git clone that has its commit"
fi
step "passed"
