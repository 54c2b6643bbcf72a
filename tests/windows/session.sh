#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player's zip and installer under Wine, on a private Xvfb with openbox, in a fresh Wine
# prefix with no search path: as a player's machine, with only the fonts every Windows has.
#   the zip unpacked into an empty folder starts; a move shows the piece; an occupied cell's
#   notice bears the title from the program file's name (tarvelon); the About box shows its
#   picture, stays open on Escape and closes on Enter, and on Space when shown again; the exit
#   question; the close box ends it with exit code 0; GAME.EXE with no res\ reports the system's
#   error text under the title "Game"; "start /min" and "start /max" show the window so; the
#   session's end ends it with exit code 0; the installer installs silently, its Start-menu shortcut starts
#   the game in the install folder, and the silent uninstaller leaves nothing behind.
# Usage: session.sh ZIP SETUP.EXE [SCREENSHOT.png]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
zip=$(realpath "$1")
setup=$(realpath "$2")
screenshot=${3:+$(realpath -m "$3")}
# shellcheck source=tests/support/game_window.sh
source "$here/../support/game_window.sh"
require_tools tools/windows/build.sh wine wineserver xdotool xprop xwininfo xwd xclip wmctrl unzip python3
# The prefix's Wine server ends too, before the display goes.
trap 'WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true; game_cleanup' EXIT
start_display
game_end_seconds=20

# A fresh prefix. Nothing of the build is on its search path, and Wine's messages are English
# whatever the machine's locale. Wine on Debian does not find its own fonts, which every Windows
# has (Tahoma, MS Sans Serif): they go where Windows keeps them.
unset WINEPATH
export LC_ALL=C.UTF-8 LANG=C.UTF-8
export WINEDEBUG=-all WINEPREFIX=$work/prefix WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
wineboot -i >/dev/null 2>&1
wineserver -w
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"

mkdir "$work/unpacked"
unzip -q "$zip" -d "$work/unpacked"
[ "$(ls "$work/unpacked")" = "tarvelon-$(basename "$zip" | sed 's/^tarvelon-\([^-]*\)-.*/\1/')" ] ||
    fail "the zip holds $(ls "$work/unpacked"), not one folder tarvelon-<version>"
folder=$(echo "$work"/unpacked/tarvelon-*)

main_title=$(python3 -c 'import sys; print("Тарвелон " + sys.argv[1])' "${folder##*tarvelon-}")
# start_game DIR COMMAND...: runs the command in DIR and waits for the main window.
start_game() {
    run_game "$@"
    # Wine makes and drops helper windows meanwhile, which a search may trip over: search again.
    main_window=""
    main_window_named() {
        main_window=$(xdotool search --name "^$main_title\$" 2>/dev/null | head -n1) || true
        [ -n "$main_window" ]
    }
    wait_until 30 main_window_named || fail "the main window did not appear: $(cat "$work/game.log")"
    read_client_origin
}
# The colour at a point of the client area.
colour_at() {
    pointer_to 0 0
    xwd -root -silent >"$work/screen.xwd"
    python3 "$here/xwd_to_png.py" "$work/screen.xwd" --pixel $((left + $1)) $((top + $2))
}
# The colour in cell N where its piece shows, above the centre.
cell_colour() { colour_at "$(cell_centre_x "$1")" $(($(cell_centre_y "$1") - 30)); }

echo "--- the zip: a move, the occupied-cell notice, the About box, the exit question, the close box"
start_game "$folder" wine tarvelon.exe
wait_until 10 active_is "$main_title" || fail "the main window did not become active"
if [ -n "$screenshot" ]; then
    sleep 0.5
    xwd -root -silent >"$work/screen.xwd"
    read -r x y width height <<<"$(window_geometry)"
    python3 "$here/xwd_to_png.py" "$work/screen.xwd" "$screenshot" "$x" "$y" "$width" "$height"
    echo "screenshot: $screenshot"
fi
empty=$(cell_colour 5)
# The About box: modal, 298 x 213, its picture drawn; Escape leaves it open, Enter closes it.
# It comes before any other box is answered: a box that closes on a key's press leaves the key's
# release to a window Wine has already unmapped, so Wine never hears of it and Qt takes the next
# press of that key for a held key's repeat, which no button acts on.
about_button
wait_until 10 active_is "О программе" || fail "the About box did not open"
about=$(xdotool getactivewindow)
eval "$(xdotool getwindowgeometry --shell "$about")"
[ "$WIDTH" -eq 298 ] && [ "$HEIGHT" -eq 213 ] || fail "the About box is ${WIDTH}x$HEIGHT, not 298x213"
# The picture stands at (16, 16) in the box, 100 x 90: the face and the helmet fill much of it.
# Read from the box's own window: a dump of the whole screen by xwd shows the box black, while the
# server's image of the screen at the same place has the box's pixels.
picture_pixels() {
    xwd -id "$about" -silent >"$work/about.xwd"
    python3 "$here/xwd_to_png.py" "$work/about.xwd" --coloured 16 16 100 90
}
picture_shown() { [ "$(picture_pixels)" -ge 500 ]; }
wait_until 10 picture_shown || fail "the About box shows no picture ($(picture_pixels) coloured pixels)"
coloured=$(picture_pixels)
xdotool key --clearmodifiers Escape
sleep 0.5
active_is "О программе" || fail "Escape closed the About box"
answer Return "О программе"
wait_until 10 active_is "$main_title" || fail "the main window did not come back after the About box"
echo "ok: the About box opens, 298x213, shows its picture ($coloured pixels of colour), stays open on Escape and closes on Enter"
choose_yellow
click_cell 5
sleep 1
shown=$(cell_colour 5)
[ "$shown" != "$empty" ] || fail "the move shows no piece in cell 5 (still $empty)"
echo "ok: the move shows yellow's piece in cell 5 ($empty became $shown)"
click_cell 5
# The name cut before its first ".", its first character as it is.
expect_box tarvelon
echo "ok: the occupied-cell notice bears the title tarvelon, from tarvelon.exe"
answer Return tarvelon
# A later showing of the About box: Space on its OK button closes it too.
about_button
wait_until 10 active_is "О программе" || fail "the About box did not open a second time"
answer space "О программе"
wait_until 10 active_is "$main_title" || fail "the main window did not come back after the About box"
echo "ok: the About box shown again closes with Space"
exit_button
wait_until 10 active_is_not "$main_title" || fail "the exit question did not open"
question=$(xdotool getactivewindow getwindowname)
answer Escape "$question"
wait_until 10 active_is "$main_title" || fail "the main window did not come back after No"
game_ended && fail "No to the exit question ended the game"
echo "ok: the exit question \"$question\" answered No: the game goes on"
wmctrl -i -c "$main_window"
expect_exit_code "the close box in the middle of a match" 0

echo "--- GAME.EXE without res\\: the system's error text under the title Game"
cp "$folder/tarvelon.exe" "$folder/GAME.EXE"
mv "$folder/res" "$work/res-away"
start_game "$folder" wine GAME.EXE
wait_until 10 active_is "$main_title" || fail "the main window did not become active"
choose_yellow
click_cell 5
expect_box Game
xdotool key --clearmodifiers ctrl+c # a message box gives its text to the clipboard
wait_until 5 sh -c 'xclip -o -selection clipboard | grep -q "Cannot open file"' || fail "no error text in the clipboard"
text=$(xclip -o -selection clipboard | tr -d '\r')
# The folder is missing: the system says so in its own words (Wine's wording of ERROR_PATH_NOT_FOUND).
expected="Cannot open file \"$(winepath -w "$folder/res/003.gif")\". Path not found."
grep -qxF "$expected" <<<"$text" || fail "the error box says: $text; expected: $expected"
echo "ok: the error box \"Game\" says: $expected"
answer Return Game
wmctrl -i -c "$main_window"
expect_exit_code "GAME.EXE, after the error report" 0
mv "$work/res-away" "$folder/res"
rm "$folder/GAME.EXE"

echo "--- the start-up show command"
# start_shown HOW PROPERTY STATE WORD: "start HOW" shows the window WORD (its PROPERTY holds
# STATE), and it closes with 0.
start_shown() {
    local how=$1 property=$2 state=$3 word=$4
    start_game "$folder" wine start /wait "$how" tarvelon.exe
    wait_until 10 sh -c "xprop -id $main_window $property | grep -q $state" ||
        fail "start $how: the window is not $word: $(xprop -id "$main_window" WM_STATE _NET_WM_STATE)"
    echo "ok: start $how shows the window $word"
    wmctrl -i -c "$main_window"
    expect_exit_code "a $word game closed" 0
}
start_shown /min WM_STATE Iconic minimized
start_shown /max _NET_WM_STATE MAXIMIZED_HORZ maximized

echo "--- the session's end"
# Once the game has answered the session's end, Wine, like Windows, ends whatever of it is left
# with TerminateProcess and the exit code 0, which the Linux side of the process sees as a
# SIGKILL. "start /wait" hands on the exit code as Windows gives it.
start_game "$folder" wine start /wait tarvelon.exe
choose_yellow
click_cell 1
wineboot --end-session >/dev/null 2>&1 &
expect_exit_code "the session's end in the middle of a match" 0
wait $! || true

echo "--- the installer and the uninstaller, both silent"
wine "$setup" /S
wineserver -w
installed=$WINEPREFIX/drive_c/Program\ Files/Tarvelon
shortcut=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Тарвелон.lnk
[ -f "$installed/tarvelon.exe" ] && [ -f "$installed/res/003.gif" ] && [ -f "$installed/platforms/qwindows.dll" ] ||
    fail "the installer did not install the game: $(ls "$installed" 2>&1)"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvelon' /v UninstallString >/dev/null ||
    fail "no entry in the installed programs"
echo "ok: installed into Program Files, with a Start-menu shortcut and an uninstall entry"
# The shortcut, opened as Explorer opens it, starts the game in the install folder: a move shows
# a piece, with no error box.
start_game "$work" wine start /wait "$(winepath -w "$shortcut")"
wait_until 10 active_is "$main_title" || fail "the installed game did not become active"
choose_yellow
click_cell 5
sleep 1
active_is "$main_title" || fail "the installed game reports: $(xdotool getactivewindow getwindowname)"
# The piece is animated: any colour but the empty cell's shows it.
[ "$(cell_colour 5)" != "$empty" ] || fail "the installed game shows no piece"
echo "ok: the shortcut starts the game in its folder, and a move shows the piece"
wmctrl -i -c "$main_window"
expect_exit_code "the installed game closed" 0
wine "$installed/uninstall.exe" /S
wineserver -w
[ ! -e "$installed" ] || fail "the uninstaller left: $(find "$installed")"
[ ! -e "$shortcut" ] || fail "the uninstaller left the shortcut"
! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvelon' >/dev/null 2>&1 ||
    fail "the uninstaller left the uninstall entry"
echo "ok: the uninstaller leaves nothing behind"
