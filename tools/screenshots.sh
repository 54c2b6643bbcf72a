#!/usr/bin/env bash
# Takes the README's screenshots of the real game under a private Xvfb with openbox:
# docs/won-board.png (yellow's diagonal, with the replay prompt) and docs/about-box.png.
# Needs ImageMagick's `import` besides what tools/setup.sh installs.
# Usage: tools/screenshots.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
game=$(realpath "${1:-$root/build}/tarvelon")
command -v import >/dev/null || { echo "needs ImageMagick: apt-get install imagemagick"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 1

(cd "$root" && exec "$game") >/dev/null 2>&1 &
pids+=($!)
window=$(timeout 15 xdotool search --sync --onlyvisible --name '^Тарвелон 1\.1$' | head -n1)
geometry=$(xwininfo -id "$window")
left=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
top=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
click_at() {
    xdotool mousemove --sync $((left + $1)) $((top + $2)) click 1
    sleep 0.6
}
# Cell n's panel centre in the window: columns and rows at 74, 186 and 298.
click_cell() { click_at $((74 + ($1 - 1) % 3 * 112)) $((186 + ($1 - 1) / 3 * 112 - 112)); }

click_at 416 43 # «Жёлтые» start
for cell in 1 2 5 3 9; do click_cell "$cell"; done
prompt=$(timeout 10 xdotool search --sync --onlyvisible --name '^Confirm$' | head -n1)
xdotool windowmove --sync "$prompt" 640 610
sleep 0.8
import -window root -crop 900x740+100+30 "$root/docs/won-board.png"
xdotool windowactivate --sync "$prompt" key Return # Yes: a new match
sleep 0.5

click_at 472 228 # «О программе»
sleep 1.2
import -window root -crop 620x440+202+164 "$root/docs/about-box.png"
xdotool key Return
echo "wrote docs/won-board.png and docs/about-box.png"
