#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The include check names a circle between toolkit units: in a copy of the tree, the event unit
# made to include the application's header, which includes the forms', which include the events'.
# Usage: circle_is_named.sh PROJECT_ROOT
set -uo pipefail
root=$1
check=$(dirname "${BASH_SOURCE[0]}")/check_includes.sh
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
for layer in gif gifwriter toolkit game ui app; do
    cp -r "$root/$layer" "$copy/"
done
if ! bash "$check" "$copy" >/dev/null; then
    echo "the copy of the tree fails the check before anything is added"
    exit 1
fi
echo '#include "Application.h"' >>"$copy/toolkit/Events.cpp"
if output=$(bash "$check" "$copy"); then
    echo "a circle of includes passed the check:"
    echo "$output"
    exit 1
fi
echo "$output"
if ! grep -q '^toolkit/: a circle of includes between .*Application.*Events' <<<"$output" ||
    ! grep -q 'toolkit/Events.cpp: #include "Application.h"' <<<"$output"; then
    echo "the circle is not named by its units and the include that closes it"
    exit 1
fi
