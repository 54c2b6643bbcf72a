#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything if needed and runs every test headless: once in a normal build, once more
# with AddressSanitizer, UndefinedBehaviorSanitizer and leak checking.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

# Widget tests use Qt's offscreen platform; tests that need a real X server start Xvfb themselves.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitizer/lsan.supp

status=0
"$root/tools/setup.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure --parallel "$jobs" --timeout 600) || status=1

echo "== The same tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
"$root/tools/setup.sh" "$root/build-sanitize" -DSANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
# Tests that drive the installed or real program under Xvfb run once, in the normal build.
(cd "$root/build-sanitize" && ctest --output-on-failure --parallel "$jobs" --timeout 900 -LE slow) || status=1

exit $status
