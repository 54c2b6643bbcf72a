#!/usr/bin/env bash
# Guards against an installed game that does not start from its menu entry: a wrong Exec= or
# Path=, a program that cannot find its libraries or platform outside the build tree, or one that
# does not end when its window is closed.
# Starts its own Xvfb (on a free display) and window manager, needs no display of the user's.
# Usage: install_menu_entry_starts.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1 build_dir=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/desktop_entry.sh"
export LC_ALL=C.UTF-8
readonly window_name="Тарвелон 1.1"

work=$(mktemp -d)
xvfb_pid="" wm_pid="" game_pid=""
cleanup() {
    local pid
    for pid in "$game_pid" "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            timeout 5 tail --pid="$pid" -f /dev/null || kill -KILL "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- ${log##*/}"; tail -n 30 "$log"; } >&2
    done
    exit 1
}

# wait_until SECONDS COMMAND...: retries COMMAND every 0.1 s until it succeeds or time runs out.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

prefix="$work/Мои игры"
"$cmake" --install "$build_dir" --component tarvelon --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install failed"
entry="$prefix/share/applications/tarvelon.desktop"
exec_line=$(desktop_value "$entry" Exec) || fail "the menu entry has no Exec="
start_dir=$(desktop_value "$entry" Path) || fail "the menu entry has no Path="
exec_arguments "$exec_line" || fail "Exec='$exec_line' cannot be split"

# Nothing of the caller's session may leak in: no display, no offscreen platform of the unit tests.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XAUTHORITY
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Xvfb picks a free display itself and writes its number once it takes connections.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_ready() { [ -s "$work/display" ] && [ "$(tail -c 1 "$work/display" | od -An -c | tr -d ' ')" = '\n' ]; }
wait_until 20 display_ready || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

# A window manager closes the window the way a player does, by Alt+F4.
HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_until 20 wm_ready || fail "openbox did not start"

# As the menu starts it: the entry's command line, in the entry's working folder.
(cd "$start_dir" && exec "${EXEC_ARGV[@]}") >"$work/game.log" 2>&1 &
game_pid=$!

game_window() { window=$(xdotool search --onlyvisible --name "^${window_name//./\\.}\$" 2>/dev/null | head -n 1) && [ -n "$window" ]; }
wait_until 30 game_window || fail "no visible window named '$window_name' appeared"
[ "$(xdotool getwindowpid "$window")" = "$game_pid" ] || fail "the window '$window_name' is not the started program's"
[ "$(readlink "/proc/$game_pid/cwd")" = "$(cd "$start_dir" && pwd -P)" ] || fail "the game does not run in $start_dir"
[ -f "$(readlink "/proc/$game_pid/cwd")/res/003.gif" ] || fail "res/ is not in the game's current folder"

xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+F4
# Ended means gone or a zombie waiting for us to collect its exit code.
game_ended() { ! kill -0 "$game_pid" 2>/dev/null || [ "$(sed 's/.*) //' "/proc/$game_pid/stat" | cut -d' ' -f1)" = Z ]; }
wait_until 20 game_ended || fail "the game is still running 20 s after Alt+F4 on its window"
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game ended with exit code $status after its window was closed"
echo "started from the menu entry's Exec in $start_dir, showed '$window_name', ended with 0 on Alt+F4"
