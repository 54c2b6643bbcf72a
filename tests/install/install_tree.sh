#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Guards against an install that leaves out the program, a picture, an icon or a file a packager
# expects, installs anything else, leaves a run path in the program, writes a menu entry that
# the desktop rejects or that starts the game where res/ is not, or a launcher that runs the game
# in the wrong folder or loses its arguments.
# Usage: install_tree.sh CMAKE SOURCE_DIR BUILD_DIR
set -euo pipefail
cmake=$1 source_dir=$2 build_dir=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/desktop_entry.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A blank, a quote and Cyrillic letters in the prefix: the entry and the launcher must still name
# the program exactly.
prefix="$work/Мои 'игры'"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! "$cmake" --install "$build_dir" --component tarvelon --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install failed" >&2
    exit 1
fi

pictures=(003.gif 032.gif 076.gif 034.gif)
icon_sizes=(16 24 32 48 64 72 128 256)
# The layout comes from the build (ctest sets it); Debian's games layout otherwise.
command_dir=${TARVELON_COMMAND_DIR:-games}
program_dir=${TARVELON_PROGRAM_DIR:-lib/games/tarvelon}
data_dir_name=${TARVELON_DATA_DIR:-share/games/tarvelon}
command="$prefix/$command_dir/tarvelon"
program="$prefix/$program_dir/tarvelon"
data_dir="$prefix/$data_dir_name"
expected=("$command_dir/tarvelon" "$program_dir/tarvelon"
    share/applications/org.tarvelon.tarvelon.desktop share/metainfo/org.tarvelon.tarvelon.metainfo.xml
    share/doc/tarvelon/changelog.gz share/doc/tarvelon/copyright share/man/man6/tarvelon.6.gz
    share/icons/hicolor/scalable/apps/tarvelon.svg)
for picture in "${pictures[@]}"; do
    expected+=("$data_dir_name/res/$picture")
done
for size in "${icon_sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/tarvelon.png")
done

# Exactly these files, nothing more.
diff -u <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) ||
    fail "the installed files differ from the expected list (- expected, + installed)"

[ -x "$command" ] || fail "$command_dir/tarvelon is not executable"
[ -x "$program" ] || fail "$program_dir/tarvelon is not executable"
# The program finds Qt where the system keeps it, not through a path into the build or prefix.
if readelf -d "$program" | grep -E "\((RUNPATH|RPATH)\)"; then
    fail "the installed program keeps a run path"
fi
for picture in "${pictures[@]}"; do
    cmp -s "$source_dir/res/$picture" "$data_dir/res/$picture" ||
        fail "$data_dir_name/res/$picture is not a copy of res/$picture"
done
for size in "${icon_sizes[@]}"; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/tarvelon.png"
    cmp -s "$source_dir/app/icons/tarvelon-$size.png" "$icon" ||
        fail "the ${size}x$size icon is not a copy of app/icons/tarvelon-$size.png"
    # The theme's folder names the size; an icon of another size there is scaled or skipped.
    file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
        fail "the ${size}x$size icon is $(file -b "$icon")"
done
cmp -s "$source_dir/app/icons/tarvelon.svg" "$prefix/share/icons/hicolor/scalable/apps/tarvelon.svg" ||
    fail "the scalable icon is not a copy of app/icons/tarvelon.svg"

# The compressed files are whole, and the manual page names the data folder of this prefix
# (roff writes a path's hyphens as \-).
gzip -t "$prefix/share/doc/tarvelon/changelog.gz" "$prefix/share/man/man6/tarvelon.6.gz" || fail "a compressed file is damaged"
zcat "$prefix/share/doc/tarvelon/changelog.gz" | cmp -s - "$source_dir/packaging/changelog" ||
    fail "changelog.gz is not packaging/changelog"
zcat "$prefix/share/man/man6/tarvelon.6.gz" | grep -qF "${data_dir//-/\\-}" ||
    fail "the manual page does not name the data folder $data_dir"
# The manual page and the metainfo name the project's version, as project() gives it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
zcat "$prefix/share/man/man6/tarvelon.6.gz" | grep -q "^\.TH TARVELON 6 \"[^\"]*\" \"Tarvelon ${version//./\\.}\" " ||
    fail "the manual page's header does not name version $version"
grep -q "<release version=\"${version//./\\.}\"" "$prefix/share/metainfo/org.tarvelon.tarvelon.metainfo.xml" ||
    fail "the metainfo's latest release is not version $version"

# The launcher, with a stand-in for the program that tells where it runs and what it was given.
launched() {
    local start_dir=$1
    shift
    (cd "$start_dir" && "$command" "$@") || fail "the launcher failed in $start_dir"
}
mv "$program" "$work/program"
printf '#!/bin/sh\npwd -P\nfor argument; do printf "[%%s]" "$argument"; done\necho\n' >"$program"
chmod +x "$program"
mkdir -p "$work/elsewhere" "$work/own pictures/res"
check_launch() {
    local name=$1 start_dir=$2 expected_dir=$3 output
    shift 3
    output=$(launched "$start_dir" "$@")
    [ "$(sed -n 1p <<<"$output")" = "$(cd "$expected_dir" && pwd -P)" ] ||
        fail "$name: the game ran in $(sed -n 1p <<<"$output"), expected $expected_dir"
    local arguments=""
    for argument in "$@"; do arguments+="[$argument]"; done
    [ "$(sed -n 2p <<<"$output")" = "$arguments" ] ||
        fail "$name: the game was given $(sed -n 2p <<<"$output"), expected $arguments"
}
check_launch "a folder without res/" "$work/elsewhere" "$data_dir"
check_launch "a folder with its own res/" "$work/own pictures" "$work/own pictures"
check_launch "arguments with blanks" "$work/elsewhere" "$data_dir" "-platform" "a b" "it's"
mv "$work/program" "$program"

entry="$prefix/share/applications/org.tarvelon.tarvelon.desktop"
if ! validation=$(desktop-file-validate "$entry" 2>&1) || [ -n "$validation" ]; then
    fail "desktop-file-validate: $validation"
fi

check_value() {
    local key=$1 expected_value=$2 value
    if ! value=$(desktop_value "$entry" "$key"); then
        fail "the entry has no $key="
    elif [ "$value" != "$expected_value" ]; then
        fail "$key='$value', expected '$expected_value'"
    fi
}
check_value Type Application
check_value Name "Тарвелон"
check_value "Name[ru]" "Тарвелон"
check_value Icon tarvelon
check_value Terminal false
check_value Path "$data_dir"
check_value TryExec "$command"
check_value StartupNotify true
categories=$(desktop_value "$entry" Categories) || fail "the entry has no Categories="
[[ ";$categories" == *";Game;"* ]] || fail "Categories='$categories' lacks Game"
for key in Comment "Comment[ru]"; do
    comment=$(desktop_value "$entry" "$key") || fail "the entry has no $key="
    # Cyrillic letters start with the byte D0 or D1 in UTF-8.
    printf '%s' "$comment" | LC_ALL=C grep -q $'[\xd0\xd1]' || fail "$key='$comment' is not Russian"
done

if exec_line=$(desktop_value "$entry" Exec) && exec_arguments "$exec_line"; then
    [ "${#EXEC_ARGV[@]}" -eq 1 ] && [ "${EXEC_ARGV[0]}" = "$command" ] ||
        fail "Exec='$exec_line' does not run $command alone"
else
    fail "the entry has no usable Exec="
fi

if ((failures)); then
    echo "$failures check(s) failed; installed into $prefix" >&2
    exit 1
fi
echo "installed tree in a prefix with a blank and a quote: ${#expected[@]} files, menu entry valid, launcher runs the game where res/ is"
