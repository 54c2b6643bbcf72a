#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under a real X server with hostile files in place of a piece picture: a named
# pipe that no program writes, and symbolic links to /dev/zero and /dev/urandom. Each time the
# move must show the error box within 3 s, the program must stay small, the close box must still
# end it, and the exit code must be 0. Starts its own Xvfb on a free display and cleans up.
# Usage: hostile_files.sh TARVELON PICTURE_WRITER
set -euo pipefail

game=$(realpath "$1")
picture_writer=$(realpath "$2")

command -v mkfifo >/dev/null || { echo "missing mkfifo"; exit 1; }
# shellcheck source=tests/e2e/game_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/game_session.sh"

# The game's resident memory in MB.
resident_mb() { awk '/^VmRSS:/ {print int($2 / 1024)}' "/proc/$game_pid/status"; }

# Puts what make_hostile leaves at res/NAME.gif, plays that piece into cell 5, expects the error
# box within 3 s, answers it, then closes the window by its close box.
hostile_move() {
    local what=$1 name=$2 side=$3
    shift 3
    rm -f "$work/run/res/$name.gif"
    "$@" "$work/run/res/$name.gif"
    start_game
    "choose_$side"
    local started=$SECONDS
    click_cell 5
    wait_until 3 active_is "$application_title" ||
        fail "$what: no error box within 3 s; active: $(xdotool getactivewindow getwindowname 2>/dev/null)"
    local memory
    memory=$(resident_mb)
    [ "$memory" -lt 300 ] || fail "$what: the game holds $memory MB"
    echo "ok: $what: the error box within $((SECONDS - started)) s, the game holds $memory MB"
    answer Return "$application_title"
    wait_until 5 active_is "$main_title" || fail "$what: the main window did not come back"
    close_box
    expect_exit_code "$what, then the close box" 0
}

make_pipe() { mkfifo "$1"; }
link_zero() { ln -s /dev/zero "$1"; }
link_random() { ln -s /dev/urandom "$1"; }

echo "--- a named pipe that no program writes as yellow's piece"
hostile_move "a named pipe" 003 yellow make_pipe
echo "--- /dev/zero as yellow's piece"
hostile_move "a link to /dev/zero" 003 yellow link_zero
echo "--- /dev/urandom as red's piece"
hostile_move "a link to /dev/urandom" 032 red link_random
