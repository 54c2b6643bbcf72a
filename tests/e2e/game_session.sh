# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the end-to-end scripts, once `game` (the program) and `picture_writer` are set: a
# private X server with openbox (tools/display.sh), the game's folder with its pictures in
# $work/run, and the steps every script takes with the real program.
#   start_game [ARGS...]        starts it there; sets game_pid, main_window, left and top (the
#                               client area's place on the screen)
#   expect_exit_code WHAT CODE  waits for the game to end and checks its exit code
#   answer KEY CAPTION          answers the active box and waits until it is gone
#   active_is CAPTION, game_ended, fail MESSAGE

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

active_is() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }
game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }

main_window=""
left=0
top=0
start_game() {
    (cd "$work/run" && exec "$game" "$@") >"$work/game.log" 2>&1 &
    game_pid=$!
    main_window_shown() { main_window=$(display_find_window "Тарвелон 1.1" "$game_pid"); }
    wait_until 15 main_window_shown || fail "the main window did not appear"
    wait_until 10 active_is "Тарвелон 1.1" || fail "the main window did not become active"
    local geometry
    geometry=$(xwininfo -id "$main_window")
    left=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
    top=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
}

expect_exit_code() {
    wait_until 15 game_ended || fail "the game did not end ($1)"
    local code=0
    wait "$game_pid" || code=$?
    game_pid=""
    [ "$code" -eq "$2" ] || fail "exit code $code, expected $2 ($1): $(cat "$work/game.log")"
    echo "ok: $1 ends with exit code $code"
}

answer() {
    xdotool key --clearmodifiers "$1"
    wait_until 10 sh -c "! xdotool getactivewindow getwindowname | grep -qx '$2'" || fail "the box stayed open"
}
