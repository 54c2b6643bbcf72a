#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the game for 64-bit Windows on Debian 12 (as root, or with sudo) into build-windows/:
# tarvelon.exe, gifframes.exe and the tests, then the player's zip and the installer:
#   build-windows/tarvelon-<version>-windows-x86_64.zip   one folder tarvelon-<version>/
#   build-windows/tarvelon-<version>-setup.exe            NSIS, 64-bit, /S for a silent run
# Qt for Windows comes from ../shared/windows/qt6-mingw-<qt>.tar.xz beside the clone when it is
# there, else tools/windows/build-qt.sh builds it once; either way it is kept in the cache
# (TARVELON_WINDOWS_CACHE, by default ~/.cache/tarvelon-windows). Quick when nothing changed.
# Usage: tools/windows/build.sh [extra cmake options...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build-windows

packages=(
    cmake ninja-build xz-utils
    g++-mingw-w64-x86-64-posix
    qt6-base-dev qt6-base-dev-tools
    nsis wine wine64 fonts-wine
)
# shellcheck source=tools/install-packages.sh
source "$root/tools/install-packages.sh"
install_missing_packages "${packages[@]}"

# The Qt for Windows matches the host's Qt tools, which serve as its moc, rcc and uic.
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/[+~-].*//')
cache=${TARVELON_WINDOWS_CACHE:-$HOME/.cache/tarvelon-windows}
qt=$cache/qt6-mingw-$qt_version
if [ ! -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ]; then
    mkdir -p "$cache"
    archive=$root/../shared/windows/qt6-mingw-$qt_version.tar.xz
    if [ ! -f "$archive" ]; then
        echo "No $archive: building Qt $qt_version for Windows (about 6 minutes on 15 cores, 45 on 2)"
        archive=$("$here/build-qt.sh" "$cache")
    fi
    rm -rf "$qt"
    tar -C "$cache" -xf "$archive"
fi

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" \
        -DCMAKE_FIND_ROOT_PATH="$qt" -DCMAKE_PREFIX_PATH="$qt" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake "$@"
fi
cmake --build "$build" --parallel "$(nproc)"
cmake --build "$build" --target windows_packages
