#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build's tests under Wine (Debian 12, as root or with sudo): builds with
# tools/windows/build.sh if needed, then runs
#   every test that makes sense on Windows (the codec, rules, toolkit, windows and start-up
#   tests, through CTest in build-windows/) on Qt's offscreen platform;
#   the check of what tarvelon.exe carries: icon, version information, manifest, hardening;
#   the player's zip and the installer end to end, under Xvfb and openbox (tests/windows/session.sh).
# Quick when nothing changed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$root/build-windows
jobs=$(nproc)

# shellcheck source=tools/install-packages.sh
source "$root/tools/install-packages.sh"
install_missing_packages xvfb xauth xdotool x11-utils x11-apps openbox wmctrl xclip unzip python3
bash "$root/tools/windows/build.sh"

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache_value CMAKE_PROJECT_VERSION)
# shellcheck source=tools/windows/wine-env.sh
source "$root/tools/windows/wine-env.sh" "$build" "$(cache_value CMAKE_PREFIX_PATH)"
# One Wine server for all the tests, rather than one started and stopped with each.
# A server left from an earlier run (its stop still under way) is stopped first.
wineserver -k 2>/dev/null || true
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT

status=0
# Each check beside CTest's own run ends in one line that .ci/run counts:
# "windows check: WHAT: passed" or "windows check: WHAT: FAILED".
check() {
    local what=$1
    shift
    if "$@"; then
        echo "windows check: $what: passed"
    else
        echo "windows check: $what: FAILED"
        status=1
    fi
}
echo "== The tests under Wine =="
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 300) || status=1
echo "== What tarvelon.exe carries =="
check "what tarvelon.exe carries" \
    python3 "$root/tests/windows/check_exe.py" "$build/tarvelon.exe" "$root/app/icons/tarvelon.ico" "$version"
echo "== The zip and the installer under Wine, Xvfb and openbox =="
check "the zip and the installer under Wine" \
    bash "$root/tests/windows/session.sh" "$build/tarvelon-$version-windows-x86_64.zip" "$build/tarvelon-$version-setup.exe"
[ $status -eq 0 ] && echo "windows: all passed" || echo "windows: FAILED"
exit $status
