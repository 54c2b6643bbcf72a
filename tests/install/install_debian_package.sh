#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Guards against a Debian package that a distribution would not take: one that lacks a file or a
# dependency (Qt, its X11 platform, the fonts), holds files of the build, carries a menu entry
# pointing into CPack's staging folder instead of /usr, draws any error or warning from lintian,
# has metainfo that AppStream rejects, or a program built without Debian's hardening. Builds the
# package into a temporary folder; installs nothing on the system.
# Usage: install_debian_package.sh CPACK BUILD_DIR
set -euo pipefail
cpack=$1 build_dir=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/desktop_entry.sh"
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! "$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack -G DEB failed" >&2
    exit 1
fi
packages=("$work"/out/*.deb)
[ "${#packages[@]}" -eq 1 ] && [ -f "${packages[0]}" ] || { echo "FAIL: cpack made ${packages[*]}" >&2; exit 1; }
deb=${packages[0]}
[[ "${deb##*/}" =~ ^tarvelon_[0-9.]+(-[0-9]+)?_[a-z0-9]+\.deb$ ]] || fail "package file named ${deb##*/}"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tarvelon ] || fail "Package: $(field Package)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6 qt6-qpa-plugins fonts-dejavu-core fonts-fantasque-sans; do
    [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done

expected=(./usr/games/tarvelon ./usr/lib/games/tarvelon/tarvelon
    ./usr/share/applications/org.tarvelon.tarvelon.desktop ./usr/share/metainfo/org.tarvelon.tarvelon.metainfo.xml
    ./usr/share/doc/tarvelon/changelog.gz ./usr/share/doc/tarvelon/copyright ./usr/share/man/man6/tarvelon.6.gz
    ./usr/share/icons/hicolor/scalable/apps/tarvelon.svg)
for picture in 003.gif 032.gif 076.gif 034.gif; do
    expected+=("./usr/share/games/tarvelon/res/$picture")
done
for size in 16 24 32 48 64 72 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/tarvelon.png")
done
dpkg-deb -c "$deb" >"$work/contents"
diff -u <(printf '%s\n' "${expected[@]}" | sort) <(awk '$1 !~ /^d/ {print $6}' "$work/contents" | sort) ||
    fail "the package's files differ from the expected list (- expected, + packaged)"
awk '$2 != "root/root" {print}' "$work/contents" | grep . && fail "files not owned by root"
maintainer=$(field Maintainer)
[[ "$maintainer" == *"<"*"@"*">" && "$maintainer" != *example.* ]] || fail "Maintainer: $maintainer"

# Debian's own check of a package; every error and warning counts (infos are shown).
if ! lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1; then
    grep -v "running with root privileges" "$work/lintian.log" >&2
    fail "lintian reports errors or warnings"
fi

dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/lib/games/tarvelon/tarvelon"
file -b "$program" | grep -q ", stripped" || fail "the program is not stripped"
# The launcher names the installed folders, not CPack's staging folder.
launcher="$work/root/usr/games/tarvelon"
[ "$(head -c 9 "$launcher")" = '#!/bin/sh' ] || fail "the launcher is not a shell script"
grep -qxF "[ -d res ] || cd '/usr/share/games/tarvelon' || exit 1" "$launcher" &&
    grep -qxF "exec '/usr/lib/games/tarvelon/tarvelon' \"\$@\"" "$launcher" ||
    fail "the launcher does not run /usr/lib/games/tarvelon/tarvelon in /usr/share/games/tarvelon: $(cat "$launcher")"
entry="$work/root/usr/share/applications/org.tarvelon.tarvelon.desktop"
[ "$(desktop_value "$entry" Exec)" = /usr/games/tarvelon ] || fail "Exec=$(desktop_value "$entry" Exec)"
[ "$(desktop_value "$entry" Path)" = /usr/share/games/tarvelon ] || fail "Path=$(desktop_value "$entry" Path)"
if ! validation=$(desktop-file-validate "$entry" 2>&1) || [ -n "$validation" ]; then
    fail "desktop-file-validate: $validation"
fi
# No network here: the screenshots' addresses are checked for their form only.
metainfo="$work/root/usr/share/metainfo/org.tarvelon.tarvelon.metainfo.xml"
appstreamcli validate --pedantic --no-net --explain "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream.log")"
grep -q "<launchable type=\"desktop-id\">org.tarvelon.tarvelon.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch org.tarvelon.tarvelon.desktop"

# Hardening, read from the program as packaged: PIE, stack protector, RELRO and BIND_NOW.
# _FORTIFY_SOURCE checks only calls whose buffer size the compiler knows, and the game makes none
# (Qt's containers copy sizes known at run time), so the program cannot show it: the compile
# commands must carry it in optimised builds instead. Control flow protection needs every object
# and library built for it, which Debian 12 does not do.
if ! hardening-check --nofortify --nocfprotection "$program" >"$work/hardening.log" 2>&1; then
    fail "hardening-check: $(cat "$work/hardening.log")"
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
case $build_type in
    Release | RelWithDebInfo | MinSizeRel)
        grep -q '"command": ' "$build_dir/compile_commands.json" || fail "no compile commands in $build_dir"
        if grep '"command": ' "$build_dir/compile_commands.json" | grep -v -- "-D_FORTIFY_SOURCE=" | grep .; then
            fail "sources compiled without _FORTIFY_SOURCE"
        fi
        ;;
esac
if readelf -d "$program" | grep -E "\((RUNPATH|RPATH)\)"; then
    fail "the packaged program keeps a run path"
fi

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "${deb##*/}: ${#expected[@]} files under /usr, lintian and AppStream clean, hardened; Depends: $depends"
