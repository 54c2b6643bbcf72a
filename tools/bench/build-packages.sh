# SPDX-License-Identifier: GPL-3.0-or-later
# What building the benchmarks needs beside the game's own packages (Debian 12). Sourced by
# tools/setup.sh when a build has them switched on (-DTARVELON_BENCHMARKS=ON), as tools/test.sh's
# normal build and tools/bench/setup-bench.sh's have.
# shellcheck disable=SC2034 # used by the script that sources this file
bench_build_packages=(libbenchmark-dev libgif-dev libstb-dev libx11-dev)
