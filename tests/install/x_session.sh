# SPDX-License-Identifier: GPL-3.0-or-later
# A private X session for the install tests (tools/display.sh: Xvfb on a free display and openbox,
# nothing of the caller's session leaking in), and reading the colours a window shows. Sourced;
# the caller sets `work` (a temporary folder of its own) first and calls stop_x_session when it
# ends.

# shellcheck source=tools/display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/display.sh"

# start_x_session: Xvfb and openbox, ready to take windows; DISPLAY names the new display. A
# window manager closes windows the way a player does, by Alt+F4.
start_x_session() {
    unset DISPLAY XAUTHORITY
    display_start 1024x768 && display_start_window_manager
}

# stop_process PID: ends it, and kills it if it does not end within 5 s.
stop_process() {
    local pid=$1
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        timeout 5 tail --pid="$pid" -f /dev/null || kill -KILL "$pid" 2>/dev/null || true
    fi
}

stop_x_session() {
    display_cleanup
}

# window_colours WINDOW X Y RADIUS: prints "red green blue" (0-255) for the points of a grid, 5 by
# 5, spread RADIUS pixels round (X, Y) in the window's client area, one point a line. Read from an
# xwd dump of the window, whose header is 25 big-endian 32-bit fields.
window_colours() {
    local window=$1 x=$2 y=$3 radius=$4 dump="$work/window.xwd"
    xwd -silent -id "$window" >"$dump" || return 1
    local -a header
    header=($(od -An -t u1 -N 100 -v "$dump"))
    field() { local i=$(($1 * 4)); echo $(((header[i] << 24) | (header[i + 1] << 16) | (header[i + 2] << 8) | header[i + 3])); }
    local header_size byte_order bits_per_pixel bytes_per_line red_mask green_mask blue_mask colours
    header_size=$(field 0) byte_order=$(field 7) bits_per_pixel=$(field 11) bytes_per_line=$(field 12)
    red_mask=$(field 14) green_mask=$(field 15) blue_mask=$(field 16) colours=$(field 19)
    if [ "$bits_per_pixel" -ne 32 ]; then
        echo "xwd gave $bits_per_pixel bits per pixel; only 32 are read" >&2
        return 1
    fi
    shift_of() { local mask=$1 bits=0; while ((mask && !(mask & 1))); do mask=$((mask >> 1)); bits=$((bits + 1)); done; echo $bits; }
    local red_shift green_shift blue_shift
    red_shift=$(shift_of "$red_mask") green_shift=$(shift_of "$green_mask") blue_shift=$(shift_of "$blue_mask")
    # Each colour-map entry takes 12 bytes between the header and the pixels.
    local pixels=$((header_size + colours * 12)) dx dy
    for dy in -2 -1 0 1 2; do
        for dx in -2 -1 0 1 2; do
            local px=$((x + dx * radius / 2)) py=$((y + dy * radius / 2)) value
            local -a bytes
            bytes=($(od -An -t u1 -j $((pixels + py * bytes_per_line + px * 4)) -N 4 -v "$dump"))
            if ((byte_order == 0)); then # least significant byte first
                value=$(((bytes[3] << 24) | (bytes[2] << 16) | (bytes[1] << 8) | bytes[0]))
            else
                value=$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))
            fi
            echo $(((value & red_mask) >> red_shift)) $(((value & green_mask) >> green_shift)) \
                $(((value & blue_mask) >> blue_shift))
        done
    done
}
