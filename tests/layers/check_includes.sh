#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Each layer includes only its own headers, the layers below it and system headers, and the
# toolkit's units include each other without a circle. Prints every include line that points up
# or sideways and every circle, and fails on any.
# Usage: check_includes.sh PROJECT_ROOT
set -uo pipefail
root=$1
status=0

headers_of() { (cd "$root/$1" && ls -- *.h 2>/dev/null); }

# layer folder, then the folders it may include from
check() {
    local layer=$1 allowed=() folder header line file
    shift
    for folder in "$layer" "$@"; do
        while read -r header; do allowed+=("$header"); done < <(headers_of "$folder")
    done
    for file in "$root/$layer"/*.cpp "$root/$layer"/*.h; do
        [ -e "$file" ] || continue
        while IFS= read -r line; do
            header=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$line")
            [[ $header == *.moc || $header == moc_* ]] && continue
            if [[ " ${allowed[*]} " != *" $header "* ]]; then
                echo "${file#"$root"/}: $line (not in ${layer}/ or the layers below it: ${*:-none})"
                status=1
            fi
        done < <(grep -E '^#include "' "$file")
    done
}

# No circle between the units of a layer, a unit being a header and its source file: a unit that
# includes another's header depends on it. Prints each circle that tsort finds, by its units and
# the include lines between them, and fails on any.
circles() {
    local layer=$1 file unit header member line circle
    while read -r circle; do
        [ -n "$circle" ] || continue
        echo "${layer}/: a circle of includes between $circle"
        for member in $circle; do
            for file in "$root/$layer/$member".cpp "$root/$layer/$member".h; do
                [ -e "$file" ] || continue
                while IFS= read -r line; do
                    header=$(sed -E 's/^#include "([^"]+)\.h".*/\1/' <<<"$line")
                    [[ $header != "$member" && " $circle " == *" $header "* ]] && echo "  ${file#"$root"/}: $line"
                done < <(grep -E '^#include "' "$file")
            done
        done
        status=1
    done < <(
        for file in "$root/$layer"/*.cpp "$root/$layer"/*.h; do
            [ -e "$file" ] || continue
            unit=$(basename "${file%.*}")
            echo "$unit $unit"
            while read -r header; do
                [[ -e "$root/$layer/$header.h" && $header != "$unit" ]] && echo "$header $unit"
            done < <(sed -nE 's/^#include "([^"]+)\.h".*/\1/p' "$file")
        done | tsort 2>&1 >/dev/null |
            awk '/input contains a loop/ { if (units) print units; units = ""; next }
                 { sub(/^tsort: /, ""); units = units ? units " " $0 : $0 }
                 END { if (units) print units }' |
            while read -r units; do tr ' ' '\n' <<<"$units" | sort | tr '\n' ' ' | sed 's/ $//'; echo; done |
            sort -u
    )
}

# Qt's headers by layer: the rules use none, the codec nothing of Widgets.
forbid() {
    local layer=$1 pattern=$2 hits
    if hits=$(grep -HnE "^#include <($pattern)" "$root/$layer"/*.cpp "$root/$layer"/*.h 2>/dev/null); then
        echo "${hits//"$root"\//}"
        status=1
    fi
}

# The codec's own tests reach it through its own face: they include only the codec, the writer
# and the writer's fixtures, never a toolkit or window header (their targets do not link those).
codecTests() {
    local file line header codec_headers
    codec_headers=" $(headers_of gif | tr '\n' ' ') $(headers_of gifwriter | tr '\n' ' ') support/GifFixtures.h "
    for file in "$root"/tests/tst_gif_reader.cpp "$root"/tests/tst_gif_compose.cpp; do
        while IFS= read -r line; do
            header=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$line")
            [[ $header == *.moc ]] && continue
            if [[ $codec_headers != *" $header "* ]]; then
                echo "${file#"$root"/}: $line (a codec test includes only gif/, gifwriter/ and support/GifFixtures.h)"
                status=1
            fi
        done < <(grep -E '^#include "' "$file")
    done
}

forbid game 'Q|qt'
forbid gif 'QtWidgets|QWidget|QApplication|QPainter|QLabel'
codecTests
check gif
check gifwriter gif
check toolkit gif
check game
check ui toolkit game gif
check app toolkit ui game gif
circles toolkit
[ $status -eq 0 ] && echo "layers: every include points down, and no toolkit unit includes itself in a circle"
exit $status
