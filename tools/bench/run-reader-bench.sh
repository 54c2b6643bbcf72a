#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The reader benchmark: our GIF reader against giflib, stb_image and Qt's QImageReader on the
# game's pictures and on generated inputs, side by side in one run, with ratios and checksums.
# Usage: tools/bench/run-reader-bench.sh [Google Benchmark options, e.g. --benchmark_min_time=1]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
"$root/tools/bench/setup-bench.sh" >&2
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) logical CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
# Repetitions of all benchmarks are interleaved at random, so that a burst of load elsewhere on
# the machine spreads over every reader instead of falling on one.
exec "$root/build-bench/tools/bench/gif_reader_bench" --res "$root/res" --benchmark_enable_random_interleaving=true "$@"
