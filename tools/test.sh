#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything if needed and runs every test headless: once in a normal build, once more
# with AddressSanitizer, UndefinedBehaviorSanitizer and leak checking. Ends with the failed
# tests of both runs by name and one line over both, so neither run's result scrolls away.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

# Widget tests use Qt's offscreen platform; tests that need a real X server start Xvfb themselves.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitizer/lsan.supp

normal_log=$(mktemp)
sanitize_log=$(mktemp)
trap 'rm -f "$normal_log" "$sanitize_log"' EXIT

# What one run's CTest output says: "RUN: P of T passed", then its failed tests by name. The
# line is worded apart from CTest's "N tests failed out of M", which .ci/run adds up itself.
report_run() {
    local name=$1 log=$2
    awk -v name="$name" '
        /tests failed out of/ { failed = $4; total = $NF; counted = 1 }
        /The following tests FAILED:/ { listing = 1; next }
        listing && /^[[:space:]]+[0-9]+ - / { names = names " " $3; next }
        listing { listing = 0 }
        END {
            if (!counted) { print name ": no result (CTest did not finish)"; exit }
            print name ": " total - failed " of " total " passed" (failed > 0 ? "; failed:" names : "")
        }' "$log"
}

status=0
# The normal build also builds the benchmarks (tools/bench) so that they keep compiling; nothing
# here runs them.
"$root/tools/setup.sh" "$root/build" -DTARVELON_BENCHMARKS=ON
(cd "$root/build" && ctest --output-on-failure --parallel "$jobs" --timeout 600) 2>&1 | tee "$normal_log" ||
    status=1

echo "== The same tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
# Line tables are all a sanitizer's report needs to name file and line; full debug information
# would make this build a sixth slower.
"$root/tools/setup.sh" "$root/build-sanitize" -DSANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1
# Tests that drive the installed or real program under Xvfb run once, in the normal build.
(cd "$root/build-sanitize" && ctest --output-on-failure --parallel "$jobs" --timeout 900 -LE slow) 2>&1 |
    tee "$sanitize_log" || status=1

echo "== Both runs =="
report_run "normal build" "$normal_log"
report_run "sanitizer build" "$sanitize_log"
read -r passed failed < <(cat "$normal_log" "$sanitize_log" | awk '/tests failed out of/ { failed += $4; total += $NF }
    END { print total - failed, failed + 0 }')
echo "test.sh: ${passed} passed, ${failed} failed over both runs"
exit $status
