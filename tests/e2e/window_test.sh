#!/usr/bin/env bash
# window_test.sh TALVOREN REPLAY SOURCE_DIR: runs talvoren in its window on a virtual X server,
# types a callsign search with real X key events, and checks the window's picture of the map
# pixel for pixel against the replay tool's frame of the same keys; then Escape twice must end
# the program with its farewell on standard output.
set -euo pipefail
talvoren=$(realpath "$1") replay=$(realpath "$2") source=$(realpath "$3")

if [ -z "${TALVOREN_WINDOW_TEST_INNER:-}" ]; then
  for tool in xvfb-run xdotool import convert compare; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
  done
  # The window starts at twice 640 x 480 when the screen has room for it.
  TALVOREN_WINDOW_TEST_INNER=1 exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$@"
fi

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A stored home station, made by the replay tool from the first-start form.
mkdir -p "$work/window"
cp "$source/data/location.dat" "$source/data/worldmap.dat" "$work/window/"
printf '%s' 'AB1CD<ENTER>Seattle<ENTER><ENTER>WA<ENTER>47.6<ENTER>122.33<ENTER>Y<ESC>' > "$work/home.keys"
(cd "$work/window" && "$replay" ../home.keys ../home-frames >/dev/null)
[ -f "$work/window/HOMEQTH.DAT" ] || { echo "the replay tool stored no home station"; exit 1; }
cp -r "$work/window" "$work/replay"

printf '%s' 'w1<ENTER><ESC><ESC>' > "$work/search.keys"
(cd "$work/replay" && "$replay" ../search.keys ../frames >/dev/null)
expected=$(find "$work/frames" -name '*.png' | sort | head -n 1)
[ -n "$expected" ] || { echo "the replay tool drew no map"; exit 1; }

(cd "$work/window" && TALVOREN_DISPLAY=window SDL_RENDER_DRIVER=software exec "$talvoren") \
  > "$work/stdout" 2> "$work/stderr" &
pid=$!
win=$(timeout 20 xdotool search --sync --name '^Talvoren$' | head -n 1) ||
  { echo "no window"; cat "$work/stderr"; exit 1; }
xdotool windowfocus --sync "$win"
sleep 0.5
xdotool type --delay 50 w1
xdotool key Return
sleep 2  # the map is drawn, and the window repainted

import -window "$win" "$work/shot.png"
size=$(identify -format '%wx%h' "$work/shot.png")
[ "$size" = 1280x960 ] || { echo "the window is $size, not twice 640 x 480"; exit 1; }
convert "$work/shot.png" -filter point -resize '640x480!' "$work/small.png"
differing=$(compare -metric AE "$work/small.png" "$expected" null: 2>&1) || true
if [ "$differing" != 0 ]; then
  echo "the window differs from the replay frame in $differing pixels"
  mkdir -p "${TMPDIR:-/tmp}/talvoren-window-test"
  cp "$work/shot.png" "$work/small.png" "$expected" "${TMPDIR:-/tmp}/talvoren-window-test/"
  exit 1
fi

xdotool key Escape
sleep 0.5
xdotool key Escape
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "the program did not end"; exit 1; fi
status=0
wait "$pid" || status=$?
pid=
[ "$status" = 0 ] || { echo "the program ended with status $status"; cat "$work/stderr"; exit 1; }
grep -qx '73 from Q3VEX...Please notify me of any unexplained errors or problems.' "$work/stdout" ||
  { echo "no farewell"; cat "$work/stdout"; exit 1; }
echo "window matches the replay frame; farewell printed"
