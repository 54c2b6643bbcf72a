#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's screenshots of the real game under a private Xvfb with openbox:
#   docs/main-window.png  the main window before a match
#   docs/won-board.png    yellow's diagonal, with the replay prompt
#   docs/about-box.png    the About box over the main window
#   docs/dark-theme.png   the same under a dark colour scheme, two pieces on the board
#   docs/large-font.png   a won board under a 16 pt system font
# The dark and large-font shots are taken as a desktop would theme the game: through the qt6ct
# platform theme with a private configuration, so the game itself is not told anything.
# Installs what it needs besides what tools/setup.sh installs (ImageMagick's `import`, qt6ct).
# Usage: tools/screenshots.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
game=$(realpath "${1:-$root/build}/tarvelon")

# shellcheck source=tools/install-packages.sh
source "$root/tools/install-packages.sh"
install_missing_packages imagemagick qt6ct

# shellcheck source=tools/display.sh
source "$root/tools/display.sh"
game_pid=""
cleanup() {
    [ -z "$game_pid" ] || kill "$game_pid" 2>/dev/null || true
    display_cleanup
}
trap cleanup EXIT

display_start 1024x768
display_start_window_manager

# A qt6ct configuration: Fusion, the given colour scheme (or the style's own colours), and the
# given size of the general font, which the game's status bar follows.
write_theme() {
    local scheme=$1 points=$2 custom=true
    [ -n "$scheme" ] || custom=false
    mkdir -p "$XDG_CONFIG_HOME/qt6ct"
    cat >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf" <<EOF
[Appearance]
color_scheme_path=$scheme
custom_palette=$custom
style=Fusion

[Fonts]
fixed="DejaVu Sans Mono,$points,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
general="DejaVu Sans,$points,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
EOF
}

window_visible() { display_find_window "$1" "$game_pid" >/dev/null; }

left=0
top=0
# Starts the game in the project's root, where it finds res/; extra arguments are environment
# settings for it. Waits until its main window is shown and notes where its client area is.
start_game() {
    (cd "$root" && exec env "$@" "$game") >"$display_work/game.log" 2>&1 &
    game_pid=$!
    local window="" geometry
    main_window_shown() { window=$(display_find_window "Тарвелон 1.1" "$game_pid"); }
    wait_until 15 main_window_shown
    geometry=$(xwininfo -id "$window")
    left=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
    top=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
    settle
}

stop_game() {
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
}

# Lets the pictures step and the window manager redraw before a shot.
settle() { sleep 0.6; }

click_at() {
    xdotool mousemove --sync $((left + $1)) $((top + $2)) click 1
    settle
}
# Cell n's panel centre in the client area: columns and rows at 74, 186 and 298.
click_cell() { click_at $((74 + ($1 - 1) % 3 * 112)) $((74 + ($1 - 1) / 3 * 112)); }
choose_yellow() { click_at 416 43; }
open_about_box() {
    click_at 472 228
    wait_until 10 window_visible 'О программе'
    settle
}
close_about_box() { xdotool key Return; }

# Yellow takes the diagonal 1-5-9; the replay prompt is moved below the window's right end,
# inside the won board's shot (which ends at x = 1000) even when a large font widens it.
win_with_prompt() {
    choose_yellow
    for cell in 1 2 5 3 9; do click_cell "$cell"; done
    local prompt width
    prompt=$(timeout 10 xdotool search --sync --onlyvisible --name '^Confirm$' | head -n1)
    width=$(xwininfo -id "$prompt" | awk '/Width:/ {print $2}')
    xdotool windowmove --sync "$prompt" $((width > 340 ? 990 - width : 640)) 610
    settle
}

# The main window's frame with a margin; the About box, centred on the screen, falls inside.
window_crop=620x440+202+164

start_game
import -window root -crop 590x416+217+176 "$root/docs/main-window.png"
win_with_prompt
import -window root -crop 900x740+100+30 "$root/docs/won-board.png"
xdotool key Return # Yes: a new match
settle
open_about_box
import -window root -crop "$window_crop" "$root/docs/about-box.png"
close_about_box
stop_game

write_theme /usr/share/qt6ct/colors/darker.conf 9
start_game QT_QPA_PLATFORMTHEME=qt6ct
choose_yellow
click_cell 5
click_cell 1
open_about_box
import -window root -crop "$window_crop" "$root/docs/dark-theme.png"
close_about_box
stop_game

write_theme "" 16
start_game QT_QPA_PLATFORMTHEME=qt6ct
win_with_prompt
import -window root -crop 900x740+100+30 "$root/docs/large-font.png"
stop_game

echo "wrote docs/main-window.png, won-board.png, about-box.png, dark-theme.png and large-font.png"
