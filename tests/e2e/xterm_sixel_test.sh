#!/usr/bin/env bash
# xterm_sixel_test.sh TALVOREN SOURCE_DIR [SHOTS_DIR]: the map of W1 in a sixel xterm
# (xterm -ti vt340) on a virtual X server, scaled as the window scales its picture. A 100 x 30
# xterm with its default 6 x 13 font has 600 x 377 pixels above its bottom row: the picture
# is shrunk to 502 x 377 by averaging (its edges in blends of the PC's colours, no block
# cells), centred across. An 80 x 24 xterm with a large font shows it at 1x in the middle,
# not in the top left corner. The screenshots are kept in SHOTS_DIR (default: a temporary
# folder) to be looked at.
set -euo pipefail
talvoren=$(realpath "$1") source=$2
command -v xvfb-run >/dev/null && command -v xterm >/dev/null && command -v xdotool >/dev/null &&
  command -v import >/dev/null && command -v convert >/dev/null && command -v python3 >/dev/null ||
  exit 77

. "$source/tests/e2e/xterm_lib.sh"
xterm_start "$source" "${3:-}"

# session.sh NAME GEOMETRY [XTERM OPTIONS...]: the home station form, then the map of W1.
cat > "$work/session.sh" <<SESSION
set -eu
name=\$1 geometry=\$2
shift 2
cd "$work/run"
rm -f HOMEQTH.DAT map.grf
env -u COLORTERM -u TMUX TERM=xterm TALVOREN_DISPLAY=terminal xterm -ti vt340 \
  -geometry "\$geometry" "\$@" -name "talvoren-\$name" -e "$talvoren" &
xterm_pid=\$!
class=talvoren-\$name wait=0.2
$xterm_window
sleep 1.5
$xterm_form
sleep 2
type w1; key Return
sleep 3
import -window "\$window" "$shots/xterm-sixel-\$name.png"
key Escape; sleep 1; key Escape
for _ in \$(seq 50); do kill -0 \$xterm_pid 2>/dev/null || break; sleep 0.1; done
kill \$xterm_pid 2>/dev/null || true
SESSION
cat > "$work/both.sh" <<BOTH
set -eu
bash "$work/session.sh" small 100x30
bash "$work/session.sh" large 80x24 -fa DejaVuSansMono -fs 16
BOTH
timeout 100 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/both.sh"

# The picture's box in the text area (all that is not black, inside xterm's border of 2
# pixels in its own colours), its width and left edge, and how many colours.
measure() {
  python3 - "$1" <<'PY'
import subprocess, sys
ppm = subprocess.run(["convert", sys.argv[1], "-shave", "2x2", "-depth", "8", "ppm:-"], check=True,
                     capture_output=True).stdout
header = ppm.split(b"\n", 3)
width, height = map(int, header[1].split())
pixels = header[3]
left, right, top, bottom, colours = width, -1, height, -1, set()
for y in range(height):
    for x in range(width):
        rgb = pixels[3 * (y * width + x):3 * (y * width + x) + 3]
        if rgb != b"\0\0\0":
            left, right = min(left, x), max(right, x)
            top, bottom = min(top, y), max(bottom, y)
            colours.add(rgb)
print(right - left + 1, bottom - top + 1, left, width, len(colours))
PY
}
read -r w h left window_width colours < <(measure "$shots/xterm-sixel-small.png")
echo "100 x 30: picture $w x $h from x = $left of $window_width, $colours colours"
[ "$w" -ge 498 ] && [ "$w" -le 506 ] && [ "$h" -ge 373 ] && [ "$h" -le 381 ] ||
  { echo "the picture is not the 502 x 377 that fits"; exit 1; }
# Block cells show the PC's 16 colours; the averaged picture's edges show blends.
[ "$colours" -gt 40 ] || { echo "no blends: block cells or dropped rows, not an averaged picture"; exit 1; }
[ $((left * 2 + w - window_width)) -le 14 ] && [ $((window_width - left * 2 - w)) -le 14 ] ||
  { echo "the picture is not centred across"; exit 1; }
read -r w h left window_width colours < <(measure "$shots/xterm-sixel-large.png")
echo "80 x 24, large font: picture $w x $h from x = $left of $window_width"
[ "$w" = 640 ] && [ "$h" = 480 ] || { echo "the picture is not at 1x"; exit 1; }
[ $((left * 2 + w - window_width)) -le 28 ] && [ $((window_width - left * 2 - w)) -le 28 ] ||
  { echo "the picture is not centred across"; exit 1; }
echo "sixel pictures are scaled to the xterm as the window scales its picture"
