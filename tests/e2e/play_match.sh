#!/usr/bin/env bash
# The real program under a real X server and window manager, played with real mouse and key
# events: a won match answered Yes, a drawn match answered No, the close box and Alt+F4 in the
# middle of a match, and the exit button. Every run must end with exit code 0 and ask exactly
# the questions the game asks. Starts its own Xvfb on a free display and cleans up after itself.
# Usage: play_match.sh TARVELON PICTURE_WRITER [SCREENSHOT.png]
set -euo pipefail

game=$(realpath "$1")
picture_writer=$(realpath "$2")
screenshot=${3:+$(realpath -m "$3")}

for tool in xdotool xwininfo xprop; do
    command -v "$tool" >/dev/null || { echo "missing $tool (tools/setup.sh installs it)"; exit 1; }
done

# shellcheck source=tools/display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/display.sh"
work=$display_work
game_pid=""
cleanup() {
    [ -z "$game_pid" ] || kill "$game_pid" 2>/dev/null || true
    display_cleanup
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

display_start 1024x768 || fail "no X server"
display_start_window_manager || fail "no window manager"

# The game runs in a folder of its own with res/ beside it, as it is installed.
mkdir -p "$work/run"
"$picture_writer" "$work/run" || fail "cannot write the pictures"

main_window=""
left=0
top=0
start_game() {
    (cd "$work/run" && exec "$game") >"$work/game.log" 2>&1 &
    game_pid=$!
    main_window=$(timeout 15 xdotool search --sync --onlyvisible --name '^Тарвелон 1\.1$' | head -n1) ||
        fail "the main window did not appear"
    wait_until 10 active_is "Тарвелон 1.1" || fail "the main window did not become active"
    local geometry
    geometry=$(xwininfo -id "$main_window")
    left=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
    top=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
}

active_is() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }
game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }

# Waits for the game to end and checks its exit code.
expect_exit_code() {
    wait_until 15 game_ended || fail "the game did not end ($1)"
    local code=0
    wait "$game_pid" || code=$?
    game_pid=""
    [ "$code" -eq "$2" ] || fail "exit code $code, expected $2 ($1): $(cat "$work/game.log")"
    echo "ok: $1 ends with exit code $code"
}

# A modal box with this caption becomes the active window.
expect_box() {
    wait_until 10 active_is "$1" || fail "expected the box \"$1\", active: $(xdotool getactivewindow getwindowname)"
}
expect_no_box() {
    # Longer than a double-click, so that the next click on the same cell is a click of its own.
    sleep 0.8
    active_is "Тарвелон 1.1" || fail "unexpected box: $(xdotool getactivewindow getwindowname 2>/dev/null)"
}
answer() {
    xdotool key --clearmodifiers "$1"
    wait_until 10 sh -c "! xdotool getactivewindow getwindowname | grep -qx '$2'" || fail "the box stayed open"
}

# Positions in the client area, from the window's layout.
click_at() { xdotool mousemove --sync $((left + $1)) $((top + $2)) click 1; }
cell_centre_x() { echo $((24 + ($1 - 1) % 3 * 112 + 50)); }
cell_centre_y() { echo $((24 + ($1 - 1) / 3 * 112 + 50)); }
click_cell() { click_at "$(cell_centre_x "$1")" "$(cell_centre_y "$1")"; }
choose_yellow() { click_at 416 43; }
choose_red() { click_at 416 62; }
exit_button() { click_at 472 316; }
play() {
    for cell in "$@"; do
        click_cell "$cell"
        sleep 0.15
    done
}

# The title is the program file's name: the caption of the occupied-cell notice.
program_name=$(basename "$game")
program_name=${program_name%%.*}
application_title="${program_name:0:1}$(tr '[:upper:]' '[:lower:]' <<<"${program_name:1}")"

echo "--- a won match answered Yes, then a drawn one answered No"
start_game
extents=$(xprop -id "$main_window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
read -r frame_left frame_right frame_top frame_bottom <<<"$extents"
client=$(xwininfo -id "$main_window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
read -r client_width client_height <<<"$client"
outer_width=$((client_width + frame_left + frame_right))
outer_height=$((client_height + frame_top + frame_bottom))
[ "$outer_width" -eq 590 ] && [ "$outer_height" -eq 416 ] ||
    fail "outer size ${outer_width}×${outer_height}, expected 590×416"
[ $((left - frame_left)) -eq $(((1024 - 590) / 2)) ] && [ $((top - frame_top)) -eq $(((768 - 416) / 2)) ] ||
    fail "window at $((left - frame_left)),$((top - frame_top)), expected centred on the desktop"
echo "ok: outer size 590×416, centred at $((left - frame_left)),$((top - frame_top))"
if [ -n "$screenshot" ]; then
    command -v import >/dev/null || fail "the screenshot needs ImageMagick's import"
    import -window root -crop "590x416+$((left - frame_left))+$((top - frame_top))" +repage "$screenshot"
    echo "screenshot: $screenshot"
fi
choose_yellow
xdotool mousemove --sync $((left + $(cell_centre_x 1))) $((top + $(cell_centre_y 1))) click --repeat 2 --delay 60 1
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
# openbox draws the close button at the right end of the title bar.
xdotool mousemove --sync $((left - frame_left + 590 - 11)) $((top - frame_top + frame_top / 2)) click 1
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
