#!/usr/bin/env bash
# Installs the Debian packages that Pelkin needs and that are missing.
# Safe to repeat: installed packages are left alone. Uses sudo when not root.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config
    # engine tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    # the share stand-in (a FUSE file system) for the share tests and bench/share.sh
    libfuse3-dev fuse3
    # fuzzing and sanitizer runtimes
    clang libclang-rt-14-dev
    # desktop program
    qt6-base-dev qt6-base-dev-tools libgl-dev
    # the desktop's opener (double-click, F1, links) and Pelkin on Wayland
    xdg-utils qt6-wayland
    # install checks and the screenshot
    desktop-file-utils appstream xvfb xauth x11-apps x11-utils xdotool imagemagick
    # the Debian package and its checks, the manual pages, the shell completions
    dpkg-dev file lintian man-db groff-base bash-completion zsh fish
    # the packages installed on clean Debian roots
    mmdebstrap
    # desktop checks: a window manager, Wayland, the accessibility bus, other styles,
    # a screen reader and its speech service
    openbox weston dbus at-spi2-core python3-pyatspi adwaita-qt6 orca speech-dispatcher
)
if [[ "${1:-}" == "--bench" ]]; then
    packages+=(hyperfine ripgrep ugrep grep time linux-source-6.1 xz-utils python3 bc)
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
