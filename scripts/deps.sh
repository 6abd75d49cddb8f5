#!/usr/bin/env bash
# Installs the Debian packages that one use of Pelkin's scripts needs and that are missing.
#   scripts/deps.sh USE...   USE: run, test, package or bench (none: every use)
#   run      build Pelkin and start it (scripts/run.sh)
#   test     everything the test command does (scripts/test.sh, scripts/fuzz.sh):
#            the tests, the sanitizers and fuzzing, the packages and their checks
#   package  make the Debian packages (scripts/package.sh)
#   bench    the benchmarks (bench/run.sh, bench/window.sh)
#   scripts/deps.sh --list USE...   prints the packages instead, one a line
# Safe to repeat: installed packages are left alone. Uses sudo when not root.
set -euo pipefail

# Building Pelkin, and what the program itself calls on at run time.
run=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    # the desktop's opener (double-click, F1, links) and Pelkin on Wayland
    xdg-utils qt6-wayland
)
# The Debian packages (dpkg-buildpackage with debhelper) and the source package's
# tarball, their checks, the manual pages and the shell completions.
package=(
    dpkg-dev debhelper xz-utils file lintian man-db groff-base bash-completion zsh fish
)
# Everything the test command adds to building and packaging.
test=(
    # engine tests
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    # fuzzing and sanitizer runtimes
    clang libclang-rt-14-dev
    # searches on a file system served from user space, and the io_uring reader
    libfuse3-dev fuse3 liburing-dev
    # install checks
    desktop-file-utils appstream
    # the packages installed, and the source package built, on clean Debian roots
    mmdebstrap
    # desktop checks: an X server, a window manager, Wayland, the accessibility bus,
    # other styles, a screen reader and its speech service
    xvfb xauth x11-apps x11-utils xdotool imagemagick
    openbox weston dbus at-spi2-core python3-pyatspi adwaita-qt6 orca speech-dispatcher
)
# The benchmarks: the other finders they compare with and the Linux tree they search.
bench=(
    libbenchmark-dev hyperfine ripgrep ugrep grep time linux-source-6.1 xz-utils python3 bc
    # the clipboard read back under X11 by the copy benchmark
    xclip
)

list=false
if [[ "${1:-}" == "--list" ]]; then
    list=true
    shift
fi
uses=("$@")
if ((${#uses[@]} == 0)); then
    uses=(run test package bench)
fi

packages=()
for use in "${uses[@]}"; do
    case "$use" in
        run) packages+=("${run[@]}") ;;
        test) packages+=("${run[@]}" "${package[@]}" "${test[@]}") ;;
        package) packages+=("${run[@]}" "${package[@]}") ;;
        bench) packages+=("${run[@]}" "${bench[@]}") ;;
        *)
            echo "deps.sh: unknown use '$use' (run, test, package or bench)" >&2
            exit 2
            ;;
    esac
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)

if $list; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if ((EUID != 0)); then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
