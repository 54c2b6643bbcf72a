#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the GIF reader and the composition with libFuzzer (clang) for a bounded time.
# Usage: tools/fuzz.sh [SECONDS] [fast]   (60 unless given; a long run: tools/fuzz.sh 3600)
# fast: inputs of at most 2 KB and few composition steps each, so that a bounded run (CI's minute)
# tries many more of them; the long runs keep the full steps and take inputs of up to 1 MB.
# libFuzzer would otherwise cap them at the largest seed (under 50 KB), and the reader's paths
# for data past 64 KB (the LZW refill, a dropped tail, a strip carried over) would never run.
# Builds in build-fuzz, seeds from writer-made pictures, res/*.gif, ui/about.gif and the kept
# regressions, prints the executions, the corpus and the crashes, and exits non-zero on a crash,
# leak, timeout or running out of memory. The failing input is left in build-fuzz/artifacts/:
# once fixed, keep it in tests/fuzz/regressions/ so that gif_fuzz_regressions replays it on every run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
mode=${2:-full}
case $mode in
full) options=(-max_len=1048576) ;;
fast) options=(-max_len=2048); export GIF_FUZZ_FAST=1 ;;
*) echo "usage: $0 [SECONDS] [fast]" >&2; exit 2 ;;
esac
build=$root/build-fuzz

# shellcheck source=tools/install-packages.sh
source "$root/tools/install-packages.sh"
install_missing_packages clang libclang-rt-14-dev cmake ninja-build qt6-base-dev

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER="$(command -v clang++-14 || command -v clang++)"
fi
cmake --build "$build" --parallel "$(nproc)"

seeds=$build/seeds
corpus=$build/corpus
artifacts=$build/artifacts
rm -rf "$seeds" "$artifacts"
mkdir -p "$seeds" "$corpus" "$artifacts"
"$build/gif_fuzz_seeds" "$seeds"
cp "$root"/res/*.gif "$root/ui/about.gif" "$seeds/"
find "$root/tests/fuzz/regressions" -maxdepth 1 -type f ! -name '.*' -exec cp {} "$seeds/" \;

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
log=$build/fuzz.log
status=0
(cd "$build" && ./gif_fuzzer -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    ${options[@]+"${options[@]}"} -artifact_prefix="$artifacts/" "$corpus" "$seeds") >"$log" 2>&1 || status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
crashes=$(find "$artifacts" -type f | wc -l)
grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true
echo "fuzz ($mode): ${executions:-0} executions in ${seconds} s, corpus $(find "$corpus" -type f | wc -l) inputs," \
    "peak RSS ${rss:-?} MB, crashes $crashes"
if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    grep -E 'ERROR|SUMMARY|gif fuzz target|Test unit written' "$log" | head -20 || true
    echo "fuzz: FAILED (exit $status); the whole log is $log"
    exit 1
fi
