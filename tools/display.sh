# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by every script that needs a real X server: a private Xvfb on a free display and,
# when asked, openbox as the window manager, each waited for until it answers. Everything it
# starts is stopped by display_cleanup, which it installs as the EXIT trap; a script with more
# to clean up adds to display_pids or calls display_cleanup from its own trap.
#   source tools/display.sh
#   display_start [WIDTHxHEIGHT]   sets DISPLAY, a private HOME and XDG_RUNTIME_DIR
#   display_start_window_manager
#   wait_until SECONDS COMMAND...  polls until COMMAND succeeds; fails after SECONDS
#   display_find_window TITLE [PID]  prints a visible window titled TITLE (of process PID)

display_work=$(mktemp -d)
display_pids=()

display_cleanup() {
    local pid
    for pid in "${display_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${display_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$display_work"
}
trap display_cleanup EXIT

wait_until() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# Windows are found by _NET_WM_NAME, which Qt writes in UTF-8 whatever the locale and which
# `xdotool getwindowname` reads. `xdotool search --name` reads WM_NAME instead, which Qt writes
# in the program's locale: with none set it holds the title's UTF-8 bytes as Latin-1, and a
# Cyrillic title never matches. Fails when there is no such window (yet).
display_find_window() {
    local title=$1 pid=${2:-} window candidates
    if [ -n "$pid" ]; then
        candidates=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null) || return 1
    else
        candidates=$(xdotool search --onlyvisible --name '' 2>/dev/null) || return 1
    fi
    for window in $candidates; do
        if [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$title" ]; then
            echo "$window"
            return 0
        fi
    done
    return 1
}

display_start() {
    local screen=${1:-1024x768}
    local tool
    for tool in Xvfb xdpyinfo; do
        command -v "$tool" >/dev/null || { echo "missing $tool (tools/setup.sh installs it)" >&2; return 1; }
    done
    # The X server picks a free display itself and tells its number.
    # -noreset: without it the server resets when its last client leaves, and a client that
    # connects just then (the window manager after the check below) is refused.
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$display_work/display" \
        2>"$display_work/xvfb.log" &
    display_pids+=($!)
    # The number is whole only once its line ends: a parallel server may own the display whose
    # number is the first digit of ours.
    display_number_written() { [ "$(tail -c 1 "$display_work/display" 2>/dev/null | od -An -c | tr -d ' ')" = '\n' ]; }
    wait_until 10 display_number_written ||
        { echo "Xvfb did not start: $(cat "$display_work/xvfb.log")" >&2; return 1; }
    export DISPLAY=":$(head -n1 "$display_work/display")"
    wait_until 10 xdpyinfo || { echo "Xvfb does not answer" >&2; return 1; }
    unset WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb
    export HOME="$display_work/home" XDG_CONFIG_HOME="$display_work/home/.config"
    export XDG_RUNTIME_DIR="$display_work/runtime"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

display_wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }

display_start_window_manager() {
    command -v openbox >/dev/null || { echo "missing openbox (tools/setup.sh installs it)" >&2; return 1; }
    openbox --sm-disable >"$display_work/openbox.log" 2>&1 &
    display_pids+=($!)
    wait_until 10 display_wm_running ||
        { echo "openbox did not start: $(cat "$display_work/openbox.log")" >&2; return 1; }
}
