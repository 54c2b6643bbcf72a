#!/usr/bin/env bash
# Guards against an install that leaves out the program, a picture or an icon, installs anything
# else, or writes a menu entry that the desktop rejects or that starts the game where res/ is not.
# Usage: install_tree.sh CMAKE SOURCE_DIR BUILD_DIR
set -euo pipefail
cmake=$1 source_dir=$2 build_dir=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/desktop_entry.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A blank and Cyrillic letters in the prefix: the entry must still name the program exactly.
prefix="$work/Мои игры"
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
icon_sizes=(16 24 32 48 72 128)
expected=(bin/tarvelon share/applications/tarvelon.desktop)
for picture in "${pictures[@]}"; do
    expected+=("share/tarvelon/res/$picture")
done
for size in "${icon_sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/tarvelon.png")
done

# Exactly these files, nothing more.
diff -u <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) ||
    fail "the installed files differ from the expected list (- expected, + installed)"

[ -x "$prefix/bin/tarvelon" ] || fail "bin/tarvelon is not executable"
for picture in "${pictures[@]}"; do
    cmp -s "$source_dir/res/$picture" "$prefix/share/tarvelon/res/$picture" ||
        fail "share/tarvelon/res/$picture is not a copy of res/$picture"
done
for size in "${icon_sizes[@]}"; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/tarvelon.png"
    cmp -s "$source_dir/app/icons/tarvelon-$size.png" "$icon" ||
        fail "the ${size}x$size icon is not a copy of app/icons/tarvelon-$size.png"
    # The theme's folder names the size; an icon of another size there is scaled or skipped.
    file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
        fail "the ${size}x$size icon is $(file -b "$icon")"
done

entry="$prefix/share/applications/tarvelon.desktop"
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
check_value Path "$prefix/share/tarvelon"
check_value TryExec "$prefix/bin/tarvelon"
categories=$(desktop_value "$entry" Categories) || fail "the entry has no Categories="
[[ ";$categories" == *";Game;"* ]] || fail "Categories='$categories' lacks Game"
for key in Comment "Comment[ru]"; do
    comment=$(desktop_value "$entry" "$key") || fail "the entry has no $key="
    # Cyrillic letters start with the byte D0 or D1 in UTF-8.
    printf '%s' "$comment" | LC_ALL=C grep -q $'[\xd0\xd1]' || fail "$key='$comment' is not Russian"
done

if exec_line=$(desktop_value "$entry" Exec) && exec_arguments "$exec_line"; then
    [ "${#EXEC_ARGV[@]}" -eq 1 ] && [ "${EXEC_ARGV[0]}" = "$prefix/bin/tarvelon" ] ||
        fail "Exec='$exec_line' does not run $prefix/bin/tarvelon alone"
else
    fail "the entry has no usable Exec="
fi

if ((failures)); then
    echo "$failures check(s) failed; installed into $prefix" >&2
    exit 1
fi
echo "installed tree in a prefix with a blank: ${#expected[@]} files, menu entry valid"
