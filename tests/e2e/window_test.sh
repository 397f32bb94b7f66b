#!/usr/bin/env bash
# window_test.sh TALVOREN REPLAY SOURCE_DIR: runs talvoren in its window on a virtual X server,
# types a callsign search with real X key events, and checks the window's picture of the map
# pixel for pixel against the replay tool's frame of the same keys, and that the window's
# title names each screen; then Escape at the menu must end the program with its farewell on
# standard output.
set -euo pipefail
talvoren=$(realpath "$1") replay=$(realpath "$2") source=$(realpath "$3")

. "$(dirname "$0")/window_lib.sh"

make_station "$work/window"
expected=$(map_frame "$work/window")

start_window "$work/window"
expect_title "Talvoren: main menu"
xdotool key F1
expect_title "Talvoren: city search"
xdotool key Escape
expect_title "Talvoren: main menu"
xdotool type --delay 50 w1
xdotool key Return
expect_title "Talvoren: W1 Boston, MA, 79°, 2483 mi"
sleep 1  # the map is drawn, and the window repainted

import -window "$win" "$work/shot.png"
size=$(identify -format '%wx%h' "$work/shot.png")
[ "$size" = 1280x960 ] || { echo "the window is $size, not twice 640 x 480"; exit 1; }
convert "$work/shot.png" -filter point -resize '640x480!' "$work/small.png"
same_picture "$work/small.png" "$expected"

xdotool key Escape
expect_title "Talvoren: main menu"
xdotool key F5
expect_title "Talvoren: database editor"
xdotool key F1
expect_title "Talvoren: add record"
xdotool key Escape
expect_title "Talvoren: database editor"
xdotool key Escape
expect_title "Talvoren: main menu"
xdotool key F4
expect_title "Talvoren: home station"
xdotool key n
expect_title "Talvoren: main menu"
stop_window
echo "window matches the replay frame; titles name the screens; farewell printed"
