#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the benchmarks need beside the game's own packages (Debian 12) and builds the
# project with its benchmarks in build-bench/. The game never links any of them. Usage: tools/bench/setup-bench.sh [extra Debian packages...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# What running them takes; tools/setup.sh installs what building them takes.
packages=(xvfb x11-utils linux-perf valgrind "$@")
# shellcheck source=tools/install-packages.sh
source "$root/tools/install-packages.sh"
install_missing_packages "${packages[@]}"

# The game's own packages and the benchmarks' libraries, then the build with the benchmarks
# switched on; optimised as the game is built by tools/setup.sh, with debug information for perf
# and callgrind.
"$root/tools/setup.sh" "$root/build-bench" -DTARVELON_BENCHMARKS=ON
