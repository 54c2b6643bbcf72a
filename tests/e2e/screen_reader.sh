#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program as a screen reader sees it: over AT-SPI, in a private D-Bus session, under a
# private Xvfb with openbox (tests/e2e/screen_reader.py does the looking and the clicking).
# Usage: screen_reader.sh TARVELON PICTURE_WRITER
set -euo pipefail

game=$(realpath "$1")
picture_writer=$(realpath "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The system's Python, which has the AT-SPI bindings (tools/setup.sh installs them).
python=/usr/bin/python3
"$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    { echo "missing the AT-SPI bindings for $python (tools/setup.sh installs them)"; exit 1; }
command -v dbus-run-session >/dev/null || { echo "missing dbus-run-session (tools/setup.sh installs it)"; exit 1; }

# The display, the window manager and the game's folder with its pictures in $work/run.
# shellcheck source=tests/e2e/game_session.sh
source "$here/game_session.sh"

# The session bus starts the accessibility bus and its registry when the first client asks.
dbus-run-session -- "$python" "$here/screen_reader.py" "$game" "$work/run" 2>"$work/dbus.log" ||
    { grep -vE "fd limit|ctivat" "$work/dbus.log" >&2; exit 1; }
