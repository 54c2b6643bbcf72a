#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Guards against an installed game that does not start, or starts where it cannot find its
# pictures: a wrong Exec= or Path= in the menu entry, a launcher that does not change into the
# data folder (every move would then report an open error) or that leaves a folder with a res/
# of its own, a program that cannot find its libraries or platform outside the build tree, or one
# that does not end when its window is closed. Installs into a temporary prefix, starts the game
# one way, makes the first move for yellow and checks the cell's colours, then closes the window.
# Starts its own Xvfb (on a free display) and window manager, needs no display of the user's.
# Usage: install_game_starts.sh CMAKE BUILD_DIR SOURCE_DIR menu|command|own-pictures
#   menu          the menu entry's command line in the entry's working folder: the yellow piece;
#   command       `tarvelon` by name from a folder without res/: the yellow piece;
#   own-pictures  `tarvelon` from a folder whose res/003.gif is the red piece: a red piece.
set -euo pipefail
cmake=$1 build_dir=$2 source_dir=$3 way=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/desktop_entry.sh"
source "$here/x_session.sh"
readonly window_name="Тарвелон 1.1"
# The session's own tools (openbox, xdotool) run in a UTF-8 locale: with none at all on either
# side, Alt+F4 was now and then lost (about 1 run in 20). The game runs in the caller's locale.
caller_locale=(env -u LC_ALL)
[ -z "${LC_ALL+set}" ] || caller_locale=(env "LC_ALL=$LC_ALL")
export LC_ALL=C.UTF-8

work=$(mktemp -d)
game_pid=""
cleanup() {
    stop_process "$game_pid"
    stop_x_session
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($way): $*" >&2
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- ${log##*/}"; tail -n 30 "$log"; } >&2
    done
    exit 1
}

prefix="$work/Мои игры"
"$cmake" --install "$build_dir" --component tarvelon --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install failed"
# The layout comes from the build (ctest sets it); Debian's games layout otherwise.
data_dir="$prefix/${TARVELON_DATA_DIR:-share/games/tarvelon}"
start_x_session || fail "Xvfb or openbox did not start"
export PATH="$prefix/${TARVELON_COMMAND_DIR:-games}:$PATH"

case $way in
    menu)
        entry="$prefix/share/applications/org.tarvelon.tarvelon.desktop"
        exec_line=$(desktop_value "$entry" Exec) || fail "the menu entry has no Exec="
        start_dir=$(desktop_value "$entry" Path) || fail "the menu entry has no Path="
        exec_arguments "$exec_line" || fail "Exec='$exec_line' cannot be split"
        command_line=("${EXEC_ARGV[@]}")
        expected_dir=$start_dir expected_piece=yellow
        ;;
    command)
        start_dir="$work/Документы"
        mkdir "$start_dir"
        command_line=(tarvelon)
        expected_dir=$data_dir expected_piece=yellow
        ;;
    own-pictures)
        # A player's own pictures: the red piece where the yellow one is looked for.
        start_dir="$work/Свои картинки"
        mkdir -p "$start_dir/res"
        cp "$source_dir/res/032.gif" "$start_dir/res/003.gif"
        command_line=(tarvelon)
        expected_dir=$start_dir expected_piece=red
        ;;
    *) fail "unknown way '$way'" ;;
esac

(cd "$start_dir" && exec "${caller_locale[@]}" "${command_line[@]}") >"$work/game.log" 2>&1 &
game_pid=$!

# Any process's window with the title, so that a launcher that forks is told apart below.
game_window() { window=$(display_find_window "$window_name"); }
wait_until 30 game_window || fail "no visible window named '$window_name' appeared"
# The launcher replaces itself by the program, so the window is the started process's.
[ "$(xdotool getwindowpid "$window")" = "$game_pid" ] || fail "the window '$window_name' is not the started program's"
[ "$(readlink "/proc/$game_pid/cwd")" = "$(cd "$expected_dir" && pwd -P)" ] ||
    fail "the game runs in $(readlink "/proc/$game_pid/cwd"), expected $expected_dir"

xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
active_name() { xdotool getactivewindow getwindowname 2>/dev/null || true; }
main_window_active() { [ "$(active_name)" = "$window_name" ]; }
wait_until 10 main_window_active || fail "the main window did not become active"

# The piece's colours at the middle of cell 1, whose picture view is 100 × 100 at (24, 24).
readonly cell_x=74 cell_y=74
# colours_are yellow|red: most points round the cell's middle have the colour of that coin.
colours_are() {
    local red green blue matching=0
    while read -r red green blue; do
        case $1 in
            yellow) ((red >= 170 && green >= 110 && blue <= 110)) && matching=$((matching + 1)) ;;
            red) ((red >= 140 && green <= 100 && blue <= 100)) && matching=$((matching + 1)) ;;
        esac
    done < <(window_colours "$window" $cell_x $cell_y 20)
    ((matching >= 20))
}
colours_are "$expected_piece" && fail "cell 1 shows a $expected_piece piece before any move"

# «Жёлтые» start, then the first move on cell 1.
xdotool mousemove --sync --window "$window" 416 43 click 1
xdotool mousemove --sync --window "$window" $cell_x $cell_y click 1
box=""
piece_or_box() {
    local name
    name=$(active_name)
    if [ -n "$name" ] && [ "$name" != "$window_name" ]; then
        box=$name
        return 0
    fi
    colours_are "$expected_piece"
}
middle_colour() { window_colours "$window" $cell_x $cell_y 20 | sed -n 13p; }
wait_until 10 piece_or_box ||
    fail "cell 1 does not show the $expected_piece piece after the first move: its middle is $(middle_colour) (red green blue)"
[ -z "$box" ] || fail "the first move opened the box '$box' instead of showing the $expected_piece piece"

xdotool key --clearmodifiers alt+F4
# Ended means gone or a zombie waiting for us to collect its exit code.
game_ended() { ! kill -0 "$game_pid" 2>/dev/null || [ "$(sed 's/.*) //' "/proc/$game_pid/stat" | cut -d' ' -f1)" = Z ]; }
# What stood where the game did not end, so that a lost key press is told from a game that
# ignored its window's closing.
close_state() {
    local shown="gone"
    xdotool getwindowname "$window" >/dev/null 2>&1 && shown="still there"
    echo "its window is $shown, the active window is '$(active_name)'," \
        "the window manager $(display_wm_running && echo runs || echo is gone)"
}
wait_until 20 game_ended || fail "the game is still running 20 s after Alt+F4 on its window: $(close_state)"
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game ended with exit code $status after its window was closed"
echo "$way: started '${command_line[*]}' in $start_dir, ran in $expected_dir, first move showed the $expected_piece piece, ended with 0 on Alt+F4"
