#!/usr/bin/env bash
# Installs the packages on clean Debian 12 roots, as on a fresh system, each package
# on a root of its own, with and without its recommends:
#   packaging/check_clean_root.sh PELKIN_FIND_DEB PELKIN_DEB
# - pelkin-find pulls in no Qt and no X, and searches;
# - pelkin starts on an X server (a private Xvfb outside the root) and ends normally,
#   and on a Wayland session without X (weston): with qt6-wayland, its recommend, in a
#   Wayland window; without it, it says that it needs a desktop session and exits 1;
# - each is removed again with apt-get, its program gone.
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
for tool in mmdebstrap unshare chroot Xvfb openbox xdotool xprop xwininfo weston; do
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

# new_root NAME: a fresh root from the base, with the packages in /tmp/debs and
# apt's lists brought up to date. Prints its path.
new_root() {
    local root=$work/$1
    mkdir "$root"
    tar -xf "$base" -C "$root"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mkdir -m 755 "$root/tmp/debs"
    install -m 644 "$find_deb" "$desktop_deb" "$root/tmp/debs/"
    in_root "$root" apt-get update -qq >"$work/$1-update.log" 2>&1 || fail "apt-get update in $1: $(tail -n 5 "$work/$1-update.log")"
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

# remove_from ROOT PACKAGE PROGRAM: apt-get removes the package, and its program is gone.
remove_from() {
    in_root "$1" apt-get remove -y -qq "$2" >"$1.remove.log" 2>&1 || fail "apt-get remove $2: $(tail -n 10 "$1.remove.log")"
    [[ ! -e $1/usr/bin/$3 ]] || fail "/usr/bin/$3 is still there after apt-get remove $2"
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
    remove_from "$root" pelkin-find pelkin-find
    step "pelkin-find (recommends: $recommends) brought $(wc -l <<<"$brought") package(s): $(xargs <<<"$brought"); it searches and is removed again"
    rm -rf "$root"
done

start_x
# start_in_root ROOT NAME ENV=VALUE...: runs the root's pelkin in the background with
# that environment; its output in NAME-out.log and NAME-err.log, its PID in $root_pid.
start_in_root() {
    local root=$1 name=$2
    shift 2
    "${enter_root[@]}" "$root" "$cache" "$@" /usr/bin/pelkin >"$work/$name-out.log" 2>"$work/$name-err.log" &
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
    mkdir -m 700 "$root/run/pelkin"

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
    remove_from "$root" pelkin pelkin
    step "pelkin (recommends: $recommends) removed again"
    rm -rf "$root"
done
step "passed"
