#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under a real X server and window manager, played with real mouse and key
# events: a won match answered Yes, a drawn match answered No, the close box and Alt+F4 in the
# middle of a match, and the exit button; every way openbox offers to maximize the window, which
# cannot be maximized; SIGTERM and SIGHUP; and a command line of Qt's options, which is ignored.
# Every run must end with exit code 0 and ask exactly the questions the game asks. Starts its
# own Xvfb on a free display and cleans up after itself.
# Usage: play_match.sh TARVELON PICTURE_WRITER [SCREENSHOT.png]
set -euo pipefail

game=$(realpath "$1")
picture_writer=$(realpath "$2")
screenshot=${3:+$(realpath -m "$3")}

# shellcheck source=tests/e2e/game_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/game_session.sh"
require_tools tools/setup.sh xwd wmctrl stdbuf

# Centred on the 1024×768 desktop, 590×416 with the frame.
designed_geometry="$(((1024 - 590) / 2)) $(((768 - 416) / 2)) 590 416"
at_designed_place() {
    [ "$(window_geometry)" = "$designed_geometry" ] &&
        ! xprop -id "$main_window" _NET_WM_STATE | grep -q MAXIMIZED
}

expect_no_box() {
    # Longer than a double-click, so that the next click on the same cell is a click of its own.
    sleep 0.8
    active_is "$main_title" || fail "unexpected box: $(xdotool getactivewindow getwindowname 2>/dev/null)"
}

play() {
    for cell in "$@"; do
        click_cell "$cell"
        sleep 0.15
    done
}

# The window's content as it looks right after start-up, with the mouse away from it.
window_picture() {
    pointer_to 0 0
    sleep 0.3
    xwd -id "$main_window" -silent >"$1"
}

echo "--- a won match answered Yes, then a drawn one answered No"
start_game
read -r _ _ outer_width outer_height <<<"$(window_geometry)"
[ "$outer_width" -eq 590 ] && [ "$outer_height" -eq 416 ] ||
    fail "outer size ${outer_width}×${outer_height}, expected 590×416"
read -r frame_x frame_y _ <<<"$(window_geometry)"
at_designed_place || fail "window at $frame_x,$frame_y, expected centred on the desktop"
echo "ok: outer size 590×416, centred at $frame_x,$frame_y"
frame_top=$((top - frame_y))
window_picture "$work/plain.xwd"
if [ -n "$screenshot" ]; then
    command -v import >/dev/null || fail "the screenshot needs ImageMagick's import"
    import -window root -crop "590x416+$frame_x+$frame_y" +repage "$screenshot"
    echo "screenshot: $screenshot"
fi
choose_yellow
pointer_to $((left + $(cell_centre_x 1))) $((top + $(cell_centre_y 1)))
xdotool click --repeat 2 --delay 60 1
expect_no_box # a double-click is one click: one piece and no notice
click_cell 1
expect_box "$application_title"
answer Return "$application_title"
play 4 2 5 3 # yellow completes the top row
expect_box Confirm
answer Return Confirm # Yes: a new match
expect_no_box
choose_red
play 1 2 3 5 4 6 8 7 9 # a full board without a line
expect_box Confirm
answer Escape Confirm # No ends the program
expect_exit_code "a replay prompt answered No" 0

echo "--- the close box in the middle of a match"
start_game
choose_yellow
play 5 1
close_box
expect_exit_code "the close box mid-match, no question" 0

echo "--- Alt+F4 in the middle of a match"
start_game
choose_red
play 9
xdotool key --clearmodifiers alt+F4
expect_exit_code "Alt+F4 mid-match, no question" 0

echo "--- the exit button"
start_game
xdotool key --clearmodifiers Return # the focus starts on the exit button
expect_box Confirm
answer Escape Confirm # No: the game goes on
expect_no_box
choose_yellow
play 5
exit_button
expect_box Confirm
answer Return Confirm
expect_exit_code "the exit question answered Yes" 0

echo "--- maximizing: a title-bar double-click, the maximize button, a _NET_WM_STATE request"
start_game
# Qt tells the window manager that the window has nothing to maximize it with (the Motif hints'
# functions and decorations lack maximize) and sets no maximum size, since the window is sizable.
motif_hints=$(xprop -id "$main_window" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g')
read -r motif_flags motif_functions motif_decorations _ <<<"$motif_hints"
((motif_flags & 1 && !(motif_functions & 0x10) && !(motif_decorations & 0x40))) ||
    fail "the Motif hints offer maximizing: $motif_hints"
! xprop -id "$main_window" WM_NORMAL_HINTS | grep -q "maximum size" || fail "the window has a maximum size"
# openbox offers maximizing all the same; every change of the window's state is logged, so that
# each check below follows a maximizing that happened. xprop reads the state only after it hears
# of the change, and on a busy machine the game may have undone the maximizing by then: a line
# of the log counts, whatever state it shows.
state_log="$work/wm_state.log"
stdbuf -oL xprop -spy -id "$main_window" _NET_WM_STATE >"$state_log" 2>/dev/null &
display_pids+=($!)
wait_until 5 test -s "$state_log" || fail "cannot follow the window's state"
state_changes() { wc -l <"$state_log"; }
try_maximizing() {
    local what=$1 before
    shift
    before=$(state_changes)
    "$@"
    wait_until 5 sh -c "[ \$(wc -l <'$state_log') -gt $before ]" ||
        fail "$what: openbox did not maximize the window"
    wait_until 2 at_designed_place || fail "$what: the window is at $(window_geometry), expected $designed_geometry"
    # Longer than the undo takes to settle: nothing moves the window afterwards.
    sleep 0.6
    at_designed_place || fail "$what: the window moved on to $(window_geometry)"
    echo "ok: $what leaves the window at 590×416 at its place"
}
title_bar_y=$((frame_y + frame_top / 2))
for attempt in 1 2 3; do
    try_maximizing "a _NET_WM_STATE maximize request ($attempt)" \
        wmctrl -i -r "$main_window" -b add,maximized_vert,maximized_horz
done
for attempt in 1 2; do
    pointer_to $((frame_x + 200)) $title_bar_y
    try_maximizing "a title-bar double-click ($attempt)" xdotool click --repeat 2 --delay 80 1
done
# openbox draws iconify, maximize and close at the right end of the title bar.
for attempt in 1 2; do
    pointer_to $((frame_x + 590 - 28)) $title_bar_y
    try_maximizing "the maximize button ($attempt)" xdotool click 1
done
# The window still plays after all this; a match in play ends on SIGTERM as by its close box.
choose_yellow
play 5 1
kill -TERM "$game_pid"
expect_exit_code "SIGTERM mid-match" 0

echo "--- SIGHUP while the exit question is open"
start_game
choose_red
play 3
exit_button
expect_box Confirm
kill -HUP "$game_pid"
expect_exit_code "SIGHUP behind the exit question" 0

echo "--- Qt's own options on the command line are ignored"
start_game -reverse -style windows -geometry 300x200+0+0 -qwindowtitle Другое -platform offscreen
at_designed_place || fail "the window is at $(window_geometry), expected $designed_geometry"
window_picture "$work/options.xwd"
cmp -s "$work/plain.xwd" "$work/options.xwd" || fail "the window looks other than when started without options"
# And the game plays as usual.
choose_yellow
play 7
expect_no_box
click_cell 7 # taken: the notice shows that the cells are in play
expect_box "$application_title"
answer Return "$application_title"
xdotool key --clearmodifiers alt+F4
expect_exit_code "started with Qt's options, the same window and the same game" 0
