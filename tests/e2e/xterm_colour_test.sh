#!/usr/bin/env bash
# xterm_colour_test.sh TALVOREN SOURCE_DIR [SHOTS_DIR]: talvoren in a stock xterm (TERM=xterm,
# no COLORTERM, its own 80 x 24 and font) on a virtual X server, as a new user meets it: the home station form, the menu
# and the map of W1. Brown must show as the PC's brown (170, 85, 0), on the menu's key legend
# and on the map's land, never as xterm's olive or yellow; the screenshots are kept in
# SHOTS_DIR (default: a temporary folder) to be looked at. The title bar names the screen.
set -euo pipefail
talvoren=$1 source=$2
command -v xvfb-run >/dev/null && command -v xterm >/dev/null && command -v xdotool >/dev/null &&
  command -v import >/dev/null && command -v python3 >/dev/null || exit 77

. "$source/tests/e2e/xterm_lib.sh"
xterm_start "$source" "${3:-}"

cat > "$work/session.sh" <<SESSION
set -eu
cd "$work/run"
env -u COLORTERM -u TMUX TERM=xterm TALVOREN_DISPLAY=terminal xterm -tn xterm \
  -name talvoren-colour -e "$talvoren" &
xterm_pid=\$!
# By its resource name: the title is the program's to set.
class=talvoren-colour wait=0.3
$xterm_window
sleep 1.5
$xterm_form
sleep 3
import -window "\$window" "$shots/xterm-menu.png"
xdotool getwindowname "\$window" > "$work/menu-title"
type w1; key Return
sleep 3
import -window "\$window" "$shots/xterm-map.png"
xdotool getwindowname "\$window" > "$work/map-title"
key Escape; sleep 1; key Escape
for _ in \$(seq 50); do kill -0 \$xterm_pid 2>/dev/null || break; sleep 0.1; done
kill \$xterm_pid 2>/dev/null || true
SESSION
timeout 90 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/session.sh"

# Pixels of the PC's brown (170, 85, 0; text edges blend it into the background, so within a
# small distance) and of the olive (205, 205, 0) that xterm's 16-colour palette shows for it.
count() {
  python3 - "$1" <<'PY'
import subprocess, sys
rgb = subprocess.run(["convert", sys.argv[1], "-depth", "8", "rgb:-"], check=True,
                     capture_output=True).stdout
brown = olive = 0
for i in range(0, len(rgb), 3):
    r, g, b = rgb[i], rgb[i + 1], rgb[i + 2]
    brown += (r - 170) ** 2 + (g - 85) ** 2 + b * b < 30 ** 2
    olive += (r, g, b) == (205, 205, 0)
print(brown, olive, len(rgb) // 3)
PY
}
read -r menu_brown menu_olive _ < <(count "$shots/xterm-menu.png")
read -r map_brown map_olive map_pixels < <(count "$shots/xterm-map.png")
echo "menu: $menu_brown brown, $menu_olive olive pixels; map: $map_brown brown, $map_olive olive"
# The legend's 27 brown letters (some 400 pixels in xterm's font); land covers about 6 % of
# the window.
[ "$menu_brown" -gt 200 ] || { echo "the menu's key legend is not brown"; exit 1; }
[ $((map_brown * 100)) -gt $((map_pixels * 3)) ] || { echo "the map's land is not brown"; exit 1; }
[ "$menu_olive" -eq 0 ] && [ "$map_olive" -eq 0 ] || { echo "brown shows as olive"; exit 1; }
# The title bar names the screen.
[ "$(cat "$work/menu-title")" = "Talvoren: main menu" ] ||
  { echo "menu title: $(cat "$work/menu-title")"; exit 1; }
grep -q "^Talvoren: W1 Boston, MA, 79" "$work/map-title" ||
  { echo "map title: $(cat "$work/map-title")"; exit 1; }
echo "a stock xterm shows the PC's brown and names the screen in its title"
