# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the end-to-end scripts, once `game` (the program) and `picture_writer` are set: a
# private X server with openbox, the game's folder with its pictures in $work/run, and the steps
# every script takes with the real program (tests/support/game_window.sh has those it shares with
# the Windows session).
#   start_game [ARGS...]        starts it there; sets game_pid, main_window, left and top (the
#                               client area's place on the screen)
#   main_title                  the main window's caption
#   application_title           the title formed from the program file's name: the caption of
#                               the occupied-cell notice and of the error report

# shellcheck source=tests/support/game_window.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/game_window.sh"
require_tools tools/setup.sh xdotool xwininfo xprop
start_display

# The game runs in a folder of its own with res/ beside it, as it is installed.
mkdir -p "$work/run"
"$picture_writer" "$work/run" || fail "cannot write the pictures"

main_title="Тарвелон 1.1"
start_game() {
    run_game "$work/run" "$game" "$@"
    main_window_shown() { main_window=$(display_find_window "$main_title" "$game_pid"); }
    wait_until 15 main_window_shown || fail "the main window did not appear"
    wait_until 10 active_is "$main_title" || fail "the main window did not become active"
    read_client_origin
}

# The program file's name cut before its first ".", its first character as it is, the rest in
# lower case.
program_name=$(basename "$game")
program_name=${program_name%%.*}
application_title="${program_name:0:1}$(tr '[:upper:]' '[:lower:]' <<<"${program_name:1}")"
