#!/usr/bin/env bash
# Builds everything if needed and runs every test headless.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/setup.sh" "$root/build"
cd "$root/build"
# Widget tests use Qt's offscreen platform; tests that need a real X server start Xvfb themselves.
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
