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

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$1
shift
# The benchmarks link a few libraries that the game does not.
if [[ " $* " == *" -DTARVELON_BENCHMARKS=ON "* ]]; then
    # shellcheck source=tools/bench/build-packages.sh
    source "$root/tools/bench/build-packages.sh"
    packages+=("${bench_build_packages[@]}")
fi

# shellcheck source=tools/install-packages.sh
source "$root/tools/install-packages.sh"
install_missing_packages "${packages[@]}"

if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [ $# -gt 0 ]; then
    # A folder configured before keeps its cache; options given now are set in it.
    cmake -S "$root" -B "$build_dir" "$@" >/dev/null
fi
cmake --build "$build_dir" --parallel "$(nproc)"
