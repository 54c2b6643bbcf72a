#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on one of the desktops a player is likely to have, driven with real mouse and
# key events through a private Xvfb: an X11 window manager (metacity as GNOME's, kwin_x11 as KDE's,
# xfwm4, fluxbox, icewm, openbox), weston nested in Xvfb with the game on native Wayland, or the
# game on weston's XWayland. Checks, in one match:
#   - the client area holds the whole content at start and the status text is whole in view;
#     under an X11 window manager the window stands centred, at every one of several starts;
#   - the About box stays above the main window after a click on the main window, and Enter
#     closes it;
#   - maximize requests (a _NET_WM_STATE request, Qt's own maximize button, the compositor's
#     maximize key) and a move leave the window at its size, the game running and the match on;
#   - the match is then won, the replay prompt answered No, and the exit code is 0.
# Prints one line of results for the matrix; skips (exit 77) when the desktop is not installed.
# Usage: desktop.sh DESKTOP TARVELON PICTURE_WRITER [SHOTS_FOLDER]
#   DESKTOP: metacity, kwin, xfwm4, fluxbox, icewm, openbox, weston, xwayland, each optionally
#   with "-large-font" (a 24 pt system font through qt6ct)
set -euo pipefail

desktop=$1
game=$(realpath "$2")
picture_writer=$(realpath "$3")
shots=${4:+$(realpath -m "$4")}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# xdotool matches window names by pattern: read them as UTF-8 whatever the caller's locale.
export LC_ALL=C.UTF-8

large_font=false
if [[ $desktop == *-large-font ]]; then
    large_font=true
    desktop=${desktop%-large-font}
fi
case $desktop in
metacity) needs=(metacity) ;;
kwin) needs=(kwin_x11) ;;
xfwm4) needs=(xfwm4 dbus-run-session) ;;
fluxbox) needs=(fluxbox) ;;
icewm) needs=(icewm) ;;
openbox) needs=(openbox) ;;
weston) needs=(weston) ;;
xwayland) needs=(weston Xwayland) ;;
*) echo "unknown desktop $desktop" >&2; exit 2 ;;
esac
$large_font && needs+=(qt6ct)
for tool in "${needs[@]}" xdotool xwininfo xprop wmctrl import python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tools/desktops.sh installs it)"; exit 77; }
done
if [ "$desktop" = weston ] &&
    ! ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1; then
    echo "SKIP: Qt's Wayland platform is not installed (qt6-wayland)"
    exit 77
fi

# shellcheck source=tools/display.sh
source "$here/../../tools/display.sh"
work=$display_work
game_pid=""
wm_pid=""
cleanup() {
    [ -z "$game_pid" ] || kill "$game_pid" 2>/dev/null || true
    # The window manager goes before its X server: fluxbox may hang on a server that went first.
    if [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; then
        timeout 3 tail --pid="$wm_pid" -f /dev/null || kill -KILL "$wm_pid" 2>/dev/null || true
    fi
    display_cleanup
}
trap cleanup EXIT
fail() {
    echo "FAIL ($desktop): $*" >&2
    # What the screen showed, for a look at the fault.
    if [ -n "$shots" ]; then
        mkdir -p "$shots"
        for dump in "$work"/*.ppm; do [ -e "$dump" ] && cp "$dump" "$shots/$desktop-failed-$(basename "$dump")"; done
    fi
    exit 1
}
note() { echo "$desktop: $*"; }
screen() { python3 "$here/screen.py" "$@"; }

# Under weston, its output is a 1024 × 768 window at the top left of a larger screen: the
# pointer enters it from outside, as weston needs to see it come in.
case $desktop in
weston | xwayland) display_start 1100x850 || fail "no X server" ;;
*) display_start 1024x768 || fail "no X server" ;;
esac
mkdir -p "$work/run"
"$picture_writer" "$work/run" || fail "cannot write the pictures"

# The display the game talks to, and how input reaches it: always through Xvfb's own pointer and
# keyboard, so that under weston the compositor sees real input.
game_display=$DISPLAY
wayland=false
background=305070 # weston's background, a colour no window of the game has
wm_log="$work/wm.log"
start_x_window_manager() {
    case $desktop in
    metacity) metacity --replace >"$wm_log" 2>&1 & ;;
    kwin) kwin_x11 --replace >"$wm_log" 2>&1 & ;;
    # xfwm4 reads its settings over D-Bus: a private session bus of its own.
    xfwm4) dbus-run-session -- xfwm4 --replace --compositor=off >"$wm_log" 2>&1 & ;;
    fluxbox) fluxbox >"$wm_log" 2>&1 & ;;
    icewm) icewm >"$wm_log" 2>&1 & ;;
    openbox) openbox --sm-disable >"$wm_log" 2>&1 & ;;
    esac
    wm_pid=$!
    display_pids+=($wm_pid)
    wait_until 40 display_wm_running || fail "$desktop did not start: $(tail -5 "$wm_log")"
}
start_weston() {
    cat >"$work/weston.ini" <<EOF
[core]
idle-time=0
[shell]
background-color=0xff$background
panel-position=none
locking=false
animation=none
startup-animation=none
EOF
    local extra=()
    [ "$desktop" = xwayland ] && extra=(--xwayland)
    weston --backend=x11-backend.so --use-pixman --width=1024 --height=768 --socket=tarvelon-wayland \
        --config="$work/weston.ini" --log="$wm_log" "${extra[@]}" >/dev/null 2>&1 &
    wm_pid=$!
    display_pids+=($wm_pid)
    wait_until 20 test -S "$XDG_RUNTIME_DIR/tarvelon-wayland" || fail "weston did not start: $(tail -5 "$wm_log")"
    export WAYLAND_DISPLAY=tarvelon-wayland
    if [ "$desktop" = xwayland ]; then
        wait_until 20 grep -q 'xserver listening on display' "$wm_log" || fail "no XWayland: $(tail -5 "$wm_log")"
        game_display=$(grep -o 'xserver listening on display :[0-9]*' "$wm_log" | grep -o ':[0-9]*$')
    else
        wayland=true
    fi
    xdotool mousemove 1090 840
    sleep 0.2
}
case $desktop in
weston | xwayland) start_weston ;;
*) start_x_window_manager ;;
esac

game_env=()
if $large_font; then
    # A desktop's large system font, as qt6ct hands it to the program.
    mkdir -p "$XDG_CONFIG_HOME/qt6ct"
    cat >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf" <<EOF
[Appearance]
style=Fusion
[Fonts]
fixed="DejaVu Sans Mono,24,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
general="DejaVu Sans,24,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
EOF
    game_env+=(QT_QPA_PLATFORMTHEME=qt6ct)
fi
if $wayland; then
    game_env+=(QT_QPA_PLATFORM=wayland)
else
    game_env+=(QT_QPA_PLATFORM=xcb "DISPLAY=$game_display")
fi

on_game() { DISPLAY=$game_display "$@"; }
game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }
shot() { import -window root -depth 8 ppm:- >"$1"; }
save_shot() {
    [ -n "$shots" ] || return 0
    mkdir -p "$shots"
    import -window root "$shots/$desktop$($large_font && echo -large-font)-$1.png"
}
# Xvfb's pointer; under weston it is the compositor's, whose cursor is drawn into the screenshots.
pointer_to() { xdotool mousemove --sync "$1" "$2" 2>/dev/null || xdotool mousemove "$1" "$2"; }
park_pointer() { pointer_to 1023 767; }

main_window=""
# The client area on the screen: client_x client_y client_w client_h; and the outer box.
client_x=0 client_y=0 client_w=0 client_h=0
outer_x=0 outer_y=0 outer_w=0 outer_h=0
# Qt's own title bar on Wayland (the bradient decoration): 3-pixel borders, a 30-pixel title.
wayland_frame=(3 30 3 3)
measure_window() {
    if $wayland; then
        park_pointer
        sleep 0.3
        shot "$work/measure.ppm"
        local box
        box=$(screen bounds "$work/measure.ppm" "$background" 1024 768) || return 1
        [ -n "$box" ] || return 1
        read -r outer_x outer_y outer_w outer_h <<<"$box"
        client_x=$((outer_x + wayland_frame[0])) client_y=$((outer_y + wayland_frame[1]))
        client_w=$((outer_w - wayland_frame[0] - wayland_frame[2]))
        client_h=$((outer_h - wayland_frame[1] - wayland_frame[3]))
    else
        local info extents left=0 right=0 top=0 bottom=0
        info=$(on_game xwininfo -id "$main_window") || return 1
        client_x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
        client_y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
        client_w=$(awk '/Width:/ {print $2}' <<<"$info")
        client_h=$(awk '/Height:/ {print $2}' <<<"$info")
        extents=$(on_game xprop -id "$main_window" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' | tr -d ,) || true
        [ -z "$extents" ] || read -r left right top bottom <<<"$extents"
        outer_x=$((client_x - left)) outer_y=$((client_y - top))
        outer_w=$((client_w + left + right)) outer_h=$((client_h + top + bottom))
    fi
}

start_game() {
    (cd "$work/run" && exec env "${game_env[@]}" "$game") >"$work/game.log" 2>&1 &
    game_pid=$!
    if $wayland; then
        # The compositor tells no one where the window is: it is what covers the background.
        wait_until 15 measure_window || fail "the main window did not appear: $(cat "$work/game.log")"
        sleep 0.5
        measure_window
    else
        # Searched again and again rather than with --sync: a window that goes while xdotool looks
        # at it (icewm's own at its start) ends the search with an X error.
        find_main_window() {
            main_window=$(on_game xdotool search --onlyvisible --name '^Тарвелон 1\.1$' 2>/dev/null | head -n1)
            [ -n "$main_window" ]
        }
        wait_until 15 find_main_window || fail "the main window did not appear"
        # Placed and framed by the window manager, drawn by the game.
        wait_until 10 sh -c "DISPLAY=$game_display xprop -id $main_window WM_STATE | grep -q Normal"
        sleep 0.7
        measure_window
    fi
}

click_client() {
    pointer_to $((client_x + $1)) $((client_y + $2))
    xdotool click 1
}
cell_x() { echo $((24 + ($1 - 1) % 3 * 112 + 50)); }
cell_y() { echo $((24 + ($1 - 1) / 3 * 112 + 50)); }
play() {
    local cell
    for cell in "$@"; do
        click_client "$(cell_x "$cell")" "$(cell_y "$cell")"
        sleep 0.3
    done
}

# The content: 577 × 380 with the classic status bar; the status text must be whole inside.
content_in_view() {
    shot "$work/content.ppm"
    local status
    status=$(screen status "$work/content.ppm" "$client_x" "$client_y" "$client_w" "$client_h")
    [ "$client_w" -ge 577 ] && [ "$client_h" -ge 380 ] && [ "$status" = whole ]
}

result_content=no result_maximize=no result_about=no result_exit=none

echo "--- start-up: the content in view, the window centred"
start_game
starts=1
note "client ${client_w}×${client_h} at $client_x,$client_y; outer ${outer_w}×${outer_h} at $outer_x,$outer_y"
# On a loaded machine the game may draw its content a while after the window stands.
wait_until 10 content_in_view || fail "content not in view: client ${client_w}×${client_h}, status text $(screen status "$work/content.ppm" "$client_x" "$client_y" "$client_w" "$client_h")"
save_shot start "$work/content.ppm"
if ! $wayland && [ "$desktop" != xwayland ]; then
    # Centred by its designed outer size: (1024 − 590) / 2, (768 − 416) / 2.
    [ "$outer_x" -eq 217 ] && [ "$outer_y" -eq 176 ] || fail "frame at $outer_x,$outer_y, expected 217,176"
    # Again at later starts: some window managers place a new window before its frame is known.
    for starts in 2 3 4; do
        kill "$game_pid"
        wait "$game_pid" 2>/dev/null || true
        start_game
        [ "$outer_x" -eq 217 ] && [ "$outer_y" -eq 176 ] || fail "start $starts: frame at $outer_x,$outer_y, expected 217,176"
    done
fi
result_content=yes
note "content in view at $starts start(s)"
normal_w=$client_w normal_h=$client_h

echo "--- the About box stays above the main window"
pointer_to $((client_x + 472)) $((client_y + 228))
xdotool click 1
wait_until 10 sh -c "import -window root -depth 8 ppm:- | python3 '$here/screen.py' white-box - | grep -q ." || { shot "$work/about.ppm"; fail "the About box did not show"; }
shot "$work/about.ppm"
read -r about_x about_y about_w _ <<<"$(screen white-box "$work/about.ppm")"
about_h=213 # what is found is its white top; the box is 298 × 213
note "About box at $about_x,$about_y ${about_w}×${about_h}"
save_shot about "$work/about.ppm"
# A click on the main window where the box does not cover it, then a look.
for spot in "4 4" "$((client_w - 4)) 4" "4 $((client_h - 30))"; do
    read -r sx sy <<<"$spot"
    px=$((client_x + sx)) py=$((client_y + sy))
    if ((px < about_x || px >= about_x + about_w || py < about_y || py >= about_y + about_h)); then
        pointer_to "$px" "$py"
        xdotool click 1
        break
    fi
done
sleep 0.8
shot "$work/about-after-click.ppm"
[ -n "$(screen white-box "$work/about-after-click.ppm")" ] || fail "the About box went behind the main window"
# Enter closes it: the keyboard is still the box's. Under most X11 window managers the click
# made the main window the focused one for a moment, and the game hands the focus back to the
# box: that is awaited, as a player sees the box take the focus before pressing the key. KWin
# keeps the X focus on the main window, and the game takes the key for the box from there.
if ! $wayland; then
    about_focused() { [ "$(on_game xdotool getwindowname "$(on_game xdotool getwindowfocus -f)")" = "О программе" ]; }
    wait_until 3 about_focused || true
fi
# On a loaded machine the game may take the key before it has handed the focus back, and the key
# is lost; as a player would, the test presses it again while the box is still there.
about_gone() { ! import -window root -depth 8 ppm:- | python3 "$here/screen.py" white-box - | grep -q .; }
for attempt in 1 2 3; do
    xdotool key --clearmodifiers Return
    wait_until 5 about_gone && break
    [ "$attempt" -lt 3 ] || fail "Enter did not close the About box"
done
result_about=yes
note "About box above the main window after a click on it; Enter closed it"

echo "--- maximize requests and a move in the middle of a match"
click_client 416 43 # "Жёлтые" start
sleep 0.4
play 5 1
still_normal() {
    game_ended && return 1
    measure_window || return 1
    [ "$client_w" -eq "$normal_w" ] && [ "$client_h" -eq "$normal_h" ]
}
after_request() {
    local what=$1
    sleep 1.2 # longer than the form's undo takes to settle
    game_ended && fail "$what ended the game: $(cat "$work/game.log")"
    wait_until 5 still_normal || fail "$what: client ${client_w}×${client_h}, expected ${normal_w}×${normal_h}"
    note "$what: still running, client ${client_w}×${client_h} at $client_x,$client_y"
}
if $wayland; then
    # Qt's own title bar offers a maximize button whatever the window's hints say.
    pointer_to $((outer_x + outer_w - 40)) $((outer_y + 15))
    xdotool click 1
    after_request "the title bar's maximize button"
    # weston's own key for maximizing: Super+Shift+M, as a compositor's window menu would.
    pointer_to $((client_x + 4)) $((client_y + 4))
    xdotool key --clearmodifiers super+shift+m
    after_request "the compositor's maximize key"
    # A move by the title bar.
    pointer_to $((outer_x + 150)) $((outer_y + 15))
    xdotool mousedown 1
    for step in 1 2 3 4 5; do pointer_to $((outer_x + 150 + step * 10)) $((outer_y + 15 + step * 10)); done
    xdotool mouseup 1
    after_request "a move by 50 pixels"
else
    before_x=$client_x before_y=$client_y
    for attempt in 1 2; do
        on_game wmctrl -i -r "$main_window" -b add,maximized_vert,maximized_horz
        after_request "a _NET_WM_STATE maximize request ($attempt)"
        [ "$client_x" -eq "$before_x" ] && [ "$client_y" -eq "$before_y" ] ||
            fail "the window moved from $before_x,$before_y to $client_x,$client_y"
    done
    if [ "$desktop" = kwin ]; then
        # KWin's title bar (Breeze) offers a maximize button whatever the window's hints say: the
        # second from the right, 54 pixels from the frame's right edge, halfway down the title bar.
        pointer_to $((outer_x + outer_w - 54)) $((outer_y + (client_y - outer_y) / 2))
        xdotool click 1
        after_request "the title bar's maximize button"
        [ "$client_x" -eq "$before_x" ] && [ "$client_y" -eq "$before_y" ] ||
            fail "the window moved from $before_x,$before_y to $client_x,$client_y"
    fi
    if [ "$desktop" = fluxbox ]; then
        # fluxbox's own maximize key: it moves the window to the corner and grows it, with no
        # maximized state. Twice, as it toggles.
        for attempt in 1 2; do
            pointer_to $((client_x + 4)) $((client_y + 4))
            xdotool key --clearmodifiers alt+F10
            after_request "the window manager's maximize key ($attempt)"
            [ "$client_x" -eq "$before_x" ] && [ "$client_y" -eq "$before_y" ] ||
                fail "the window moved from $before_x,$before_y to $client_x,$client_y"
        done
    fi
    if [ "$desktop" = xwayland ]; then
        # weston's own key for maximizing.
        pointer_to $((client_x + 4)) $((client_y + 4))
        xdotool key --clearmodifiers super+shift+m
        after_request "the compositor's maximize key"
    fi
    # A move by the title bar, as the player drags it.
    grab_y=$((outer_y + (client_y - outer_y) / 2))
    [ "$client_y" -gt "$outer_y" ] || grab_y=$((client_y - 12))
    pointer_to $((client_x + 150)) "$grab_y"
    xdotool mousedown 1
    for step in 1 2 3 4 5; do pointer_to $((client_x + 150 + step * 10)) $((grab_y + step * 10)); done
    xdotool mouseup 1
    after_request "a move by 50 pixels"
fi
result_maximize=yes

echo "--- the match goes on to a win, the replay prompt answered No"
play 3 2 7 # yellow's diagonal 3-5-7
sleep 1
shot "$work/won.ppm"
save_shot won "$work/won.ppm"
if ! $wayland && [ "$desktop" != xwayland ]; then
    # The replay prompt stands centred on the screen, frame included, to the pixel.
    prompt=$(on_game timeout 10 xdotool search --sync --onlyvisible --name '^Confirm$' | head -n1) ||
        fail "no replay prompt after the win"
    prompt_centred() {
        local info x y w h left=0 right=0 top=0 bottom=0
        info=$(on_game xwininfo -id "$prompt")
        x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info") y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
        w=$(awk '/Width:/ {print $2}' <<<"$info") h=$(awk '/Height:/ {print $2}' <<<"$info")
        read -r left right top bottom <<<"$(on_game xprop -id "$prompt" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d ,)"
        prompt_place="$((x - left)),$((y - top)) for $((w + left + right))×$((h + top + bottom))"
        [ $((x - left)) -eq $(((1024 - w - left - right) / 2)) ] && [ $((y - top)) -eq $(((768 - h - top - bottom) / 2)) ]
    }
    wait_until 3 prompt_centred || fail "the replay prompt stands at $prompt_place, not centred"
    note "the replay prompt is centred: $prompt_place"
fi
xdotool key --clearmodifiers Escape
wait_until 15 game_ended || fail "no replay prompt after the win: the match was lost"
code=0
wait "$game_pid" || code=$?
game_pid=""
result_exit=$code
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/game.log")"
note "the won match ended on No with exit code 0"
echo "matrix: $desktop$($large_font && echo " (24 pt font)") | content in view: $result_content | maximize refused without loss: $result_maximize | About above: $result_about | exit code: $result_exit"
