#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt for 64-bit Windows with Debian 12's MinGW-w64 (POSIX threads) from Debian's own
# qt6-base source package, at the version of the host's Qt tools, which serve as its moc, rcc and
# uic (QT_HOST_PATH). Only what the game and its tests need: qtbase's Core, Gui, Widgets, OpenGL and
# Test as DLLs, the windows, offscreen and minimal platforms, the Windows styles, the ICO reader.
# Packs it as OUTPUT_DIR/qt6-mingw-<version>.tar.xz (one folder qt6-mingw-<version>/) and prints
# the archive's path. tools/windows/build.sh runs it when no such archive lies in ../shared.
# Usage: tools/windows/build-qt.sh OUTPUT_DIR   (Debian 12, as root or with sudo; JOBS=N to limit)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
jobs=${JOBS:-$(nproc)}

# shellcheck source=tools/install-packages.sh
source "$here/../install-packages.sh"
install_missing_packages g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools cmake ninja-build \
    xz-utils dpkg-dev debian-archive-keyring >&2
package_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
version=${package_version%%[+~-]*}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The source package through an apt configuration of our own, with deb-src of the mirror the
# system already uses, so that the system's sources stay untouched.
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list)
mkdir -p "$work/apt/lists/partial" "$work/apt/archives/partial" "$work/src"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main" \
    >"$work/apt/sources.list"
apt_own=(-o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache::Archives="$work/apt/archives")
apt-get "${apt_own[@]}" update -qq >&2
(cd "$work/src" && apt-get "${apt_own[@]}" source --download-only "qt6-base=$package_version" >&2)
tar -C "$work/src" -xf "$work"/src/qt6-base_*.orig.tar.xz
source_dir=$(echo "$work"/src/qtbase-everywhere-src-*)

# The toolchain file goes into the prefix, and Qt's qt.toolchain.cmake names it relative to
# itself, so that the unpacked prefix works wherever it lies.
prefix=$work/qt6-mingw-$version
cp "$here/mingw-w64-x86_64.cmake" "$work/mingw-w64-x86_64.cmake"
# Two options this Qt needs here: Debian's source leaves out the tablet library (wintab), so
# tablet events are off; and the windows platform plugin of 6.4 builds only with OpenGL on.
cmake -G Ninja -S "$source_dir" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$work/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_opengl=ON -DINPUT_opengl=desktop \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF >"$work/configure.log" ||
    { tail -n 40 "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" || { tail -n 40 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >/dev/null
cp "$work/mingw-w64-x86_64.cmake" "$prefix/lib/cmake/Qt6/"
sed -i "s|\"$work/mingw-w64-x86_64.cmake\"|\"\${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake\"|" \
    "$prefix/lib/cmake/Qt6/qt.toolchain.cmake"
tar -C "$work" -cJf "$out/qt6-mingw-$version.tar.xz" "qt6-mingw-$version"
echo "$out/qt6-mingw-$version.tar.xz"
