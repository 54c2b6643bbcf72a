#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop matrix: installs the window managers and compositors (Debian 12) besides what
# tools/setup.sh installs, builds with the matrix registered, and runs `ctest -L desktops`: the
# game under metacity (GNOME's frame), KWin (KDE's), xfwm4, fluxbox, icewm and openbox, on native
# Wayland under weston and on weston's XWayland, and under metacity and KWin with a 24 pt system
# font. Prints one line a desktop; the screenshots go to BUILD_DIR/desktop-shots.
# Usage: tools/desktops.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(realpath -m "${1:-$root/build}")

# shellcheck source=tools/install-packages.sh
source "$root/tools/install-packages.sh"
install_missing_packages metacity kwin-x11 kwin-style-breeze xfwm4 xfconf dbus-x11 fluxbox icewm \
    weston xwayland qt6-wayland qt6ct imagemagick python3

"$root/tools/setup.sh" "$build_dir"
cmake -S "$root" -B "$build_dir" -DTARVELON_DESKTOP_TESTS=ON >/dev/null
# The build's own test run stays without the matrix afterwards.
trap 'cmake -S "$root" -B "$build_dir" -DTARVELON_DESKTOP_TESTS=OFF >/dev/null' EXIT
cmake --build "$build_dir" --parallel "$(nproc)"
cd "$build_dir"
rm -rf desktop-shots
status=0
ctest -L desktops --output-on-failure --parallel "$(nproc)" | tee desktop-matrix.log || status=1
echo "== The matrix"
grep -h '^matrix:' Testing/Temporary/LastTest.log | sed 's/^matrix: //' || true
exit $status
