#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the build and the tests need (Debian 12), then configures and builds.
# Quick when nothing changed. Usage: tools/setup.sh BUILD_DIR [extra cmake options...]
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
    fonts-dejavu-core fonts-fantasque-sans
    xvfb xauth xdotool x11-utils x11-apps openbox wmctrl
    dbus at-spi2-core gir1.2-atspi-2.0 python3-gi
    desktop-file-utils dpkg-dev file lintian appstream devscripts
    clang libclang-rt-14-dev
)

# shellcheck source=tools/install-packages.sh
source "$(dirname "${BASH_SOURCE[0]}")/install-packages.sh"
install_missing_packages "${packages[@]}"

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$1
shift
if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$build_dir" --parallel "$(nproc)"
