#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CTest's runner for the Windows build: runs PROGRAM.exe under Wine. A QtTest program without a
# console writes its log only to the debugger, so it is told to write it into a file, which is
# shown afterwards; the exit code is the program's.
# Usage: run-under-wine.sh PROGRAM.exe [ARGUMENTS...]
set -uo pipefail
program=$1
shift
if ! grep -qa 'Qt6Test.dll' "$program"; then
    exec wine "$program" "$@"
fi
log=$(mktemp --suffix=.txt)
trap 'rm -f "$log"' EXIT
wine "$program" "$@" -o "Z:${log//\//\\},txt"
status=$?
cat "$log"
exit $status
