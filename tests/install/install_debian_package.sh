#!/usr/bin/env bash
# Guards against a Debian package that lacks a file or a dependency (Qt, its X11 platform, the
# fonts), holds files of the build, or carries a menu entry pointing into CPack's staging folder
# instead of /usr. Builds the package into a temporary folder; installs nothing on the system.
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

expected=(./usr/bin/tarvelon ./usr/share/applications/tarvelon.desktop)
for picture in 003.gif 032.gif 076.gif 034.gif; do
    expected+=("./usr/share/tarvelon/res/$picture")
done
for size in 16 24 32 48 72 128; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/tarvelon.png")
done
dpkg-deb -c "$deb" >"$work/contents"
diff -u <(printf '%s\n' "${expected[@]}" | sort) <(awk '$1 !~ /^d/ {print $6}' "$work/contents" | sort) ||
    fail "the package's files differ from the expected list (- expected, + packaged)"
awk '$2 != "root/root" {print}' "$work/contents" | grep . && fail "files not owned by root"

dpkg-deb -x "$deb" "$work/root"
file -b "$work/root/usr/bin/tarvelon" | grep -q ", stripped" || fail "the program is not stripped"
entry="$work/root/usr/share/applications/tarvelon.desktop"
[ "$(desktop_value "$entry" Exec)" = /usr/bin/tarvelon ] || fail "Exec=$(desktop_value "$entry" Exec)"
[ "$(desktop_value "$entry" Path)" = /usr/share/tarvelon ] || fail "Path=$(desktop_value "$entry" Path)"
if ! validation=$(desktop-file-validate "$entry" 2>&1) || [ -n "$validation" ]; then
    fail "desktop-file-validate: $validation"
fi

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "${deb##*/}: ${#expected[@]} files under /usr, Depends: $depends"
