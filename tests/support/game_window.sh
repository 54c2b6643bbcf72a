# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that play the real program through its window: the Linux end-to-end
# tests (tests/e2e/game_session.sh) and the Windows build's session under Wine
# (tests/windows/session.sh): a private X server with openbox (tools/display.sh), and the steps
# both take with the game's window. The caller checks its tools, starts the display, then starts
# the game with run_game and finds its window (main_window).
#   require_tools HINT TOOL...     ends the script when a tool is missing; HINT installs them
#   start_display                  Xvfb at 1024x768 and openbox
#   fail MESSAGE
#   run_game DIR COMMAND...        runs it in DIR in the background (game_pid, $work/game.log)
#   read_client_origin             left and top: the client area's place on the screen
#   window_geometry                the window's outer left, top, width and height, frame included
#   expect_exit_code WHAT CODE     waits for the game to end and checks its exit code
#   expect_box CAPTION             waits until the box with this caption is the active window
#   answer KEY CAPTION             answers the active box and waits until it is gone
#   active_is CAPTION, active_is_not CAPTION, game_ended
#   pointer_to X Y, click_at X Y (in the client area), click_cell N, choose_yellow, choose_red,
#   about_button, exit_button, close_box
# game_cleanup ends the game and the display; it is the EXIT trap, and a script with more to
# clean up calls it from its own.

require_tools() {
    local hint=$1 tool
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "missing $tool ($hint installs it)"; exit 1; }
    done
}

# shellcheck source=tools/display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/display.sh"
work=$display_work
game_pid=""
game_cleanup() {
    [ -z "$game_pid" ] || kill "$game_pid" 2>/dev/null || true
    display_cleanup
}
trap game_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

start_display() {
    display_start 1024x768 || fail "no X server"
    display_start_window_manager || fail "no window manager"
}

active_is() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }
active_is_not() { ! active_is "$1"; }
game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }

main_window=""
left=0
top=0
run_game() {
    local dir=$1
    shift
    (cd "$dir" && exec "$@") >"$work/game.log" 2>&1 &
    game_pid=$!
}
read_client_origin() {
    local geometry
    geometry=$(xwininfo -id "$main_window")
    left=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
    top=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
}
# The window's outer place and size, frame included: left top width height.
window_geometry() {
    local extents frame_left frame_right frame_top frame_bottom
    extents=$(xprop -id "$main_window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r frame_left frame_right frame_top frame_bottom <<<"$extents"
    xwininfo -id "$main_window" | awk -v l="$frame_left" -v r="$frame_right" -v t="$frame_top" -v b="$frame_bottom" '
        /Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2}
        END {print x - l, y - t, w + l + r, h + t + b}'
}

# How long expect_exit_code waits for the end; a program under Wine takes longer.
game_end_seconds=15
expect_exit_code() {
    wait_until "$game_end_seconds" game_ended || fail "the game did not end ($1)"
    local code=0
    wait "$game_pid" || code=$?
    game_pid=""
    [ "$code" -eq "$2" ] || fail "exit code $code, expected $2 ($1): $(cat "$work/game.log")"
    echo "ok: $1 ends with exit code $code"
}

# A modal box with this caption becomes the active window.
expect_box() {
    wait_until 10 active_is "$1" || fail "expected the box \"$1\", active: $(xdotool getactivewindow getwindowname 2>/dev/null)"
}
answer() {
    xdotool key --clearmodifiers "$1"
    wait_until 10 active_is_not "$2" || fail "the box \"$2\" stayed open"
}

# Moves the pointer and waits until it is there; xdotool's --sync alone waits for a motion that
# never comes when the pointer is there already.
pointer_to() {
    [ "$(xdotool getmouselocation | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/')" = "$1 $2" ] ||
        xdotool mousemove --sync "$1" "$2"
}
# Positions in the client area, from the window's layout.
click_at() {
    pointer_to $((left + $1)) $((top + $2))
    xdotool click 1
}
cell_centre_x() { echo $((24 + ($1 - 1) % 3 * 112 + 50)); }
cell_centre_y() { echo $((24 + ($1 - 1) / 3 * 112 + 50)); }
click_cell() { click_at "$(cell_centre_x "$1")" "$(cell_centre_y "$1")"; }
choose_yellow() { click_at 416 43; }
choose_red() { click_at 416 62; }
about_button() { click_at 472 228; }
exit_button() { click_at 472 316; }
# openbox draws the close button at the right end of the title bar.
close_box() {
    local x y width
    read -r x y width _ <<<"$(window_geometry)"
    pointer_to $((x + width - 11)) $((y + (top - y) / 2))
    xdotool click 1
}
