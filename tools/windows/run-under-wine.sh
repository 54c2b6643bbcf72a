#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CTest's runner for the Windows build: runs PROGRAM.exe under Wine. Its output goes through a
# file, never straight to CTest: the first program in a prefix starts Wine's own services, which
# keep its output open for as long as they run, and CTest would wait for them. A QtTest program
# without a console writes its log only to the debugger, so it is told to write it into a file.
# Shows the output afterwards; the exit code is the program's.
# Usage: run-under-wine.sh PROGRAM.exe [ARGUMENTS...]
set -uo pipefail
program=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if grep -qa 'Qt6Test.dll' "$program"; then
    set -- "$@" -o "Z:${work//\//\\}\\log.txt,txt"
fi
wine "$program" "$@" </dev/null >"$work/output.txt" 2>&1
status=$?
cat "$work/output.txt"
[ ! -f "$work/log.txt" ] || cat "$work/log.txt"
exit $status
