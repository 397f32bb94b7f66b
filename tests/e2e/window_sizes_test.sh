#!/usr/bin/env bash
# window_sizes_test.sh TALVOREN REPLAY SOURCE_DIR: the map in the window at the sizes a user
# gives it, on a virtual X server, checked against the replay tool's frame of the same keys.
#  - No window manager holds the window to its minimum: made 700 x 400, the picture is shrunk
#    to 533 x 400 by averaging, so every stroke of every number still counts (dropping rows,
#    "5375 Miles" read "6376 Miles"); it must equal the frame averaged the same way.
#  - The desktop is told the window's minimum size, 640 x 480.
#  - Under a window manager (evilwm), Alt+Enter makes it full screen at a whole-number scale
#    between black bars, and F11 brings the window back; the program never sees either key
#    (at the map any key would leave it).
set -euo pipefail
talvoren=$(realpath "$1") replay=$(realpath "$2") source=$(realpath "$3")

more_tools=evilwm
. "$(dirname "$0")/window_lib.sh"

make_station "$work/window"
expected=$(map_frame "$work/window")

# shot NAME [X Y W H]: the window (or that part of the whole screen) as $work/NAME.png.
shot() {
  if [ $# -eq 1 ]; then
    import -window "$win" "$work/$1.png"
  else
    import -window root -crop "$4x$5+$2+$3" +repage "$work/$1.png"
  fi
}

show_map() {
  xdotool type --delay 50 w1
  xdotool key Return
  expect_title "Talvoren: W1 Boston, MA, 79°, 2483 mi"
  sleep 1
}

# wait_size W H: waits up to 5 s for the window to be W x H.
wait_size() {
  local size=
  for _ in $(seq 50); do
    size=$(xwininfo -id "$win" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    [ "$size" = "$1x$2" ] && return 0
    sleep 0.1
  done
  echo "the window is $size, not $1 x $2"
  exit 1
}

# Without a window manager: 700 x 400, the picture averaged into the largest 4:3 area.
start_window "$work/window"
show_map
xdotool windowsize "$win" 700 400
wait_size 700 400
sleep 0.5
shot small
convert "$work/small.png" -crop 533x400+83+0 +repage "$work/small-picture.png"
convert "$expected" -scale '533x400!' "$work/frame-averaged.png"
# One level of rounding apart at most.
same_picture "$work/small-picture.png" "$work/frame-averaged.png" 1%
# The bars either side stay black.
[ "$(convert "$work/small.png" -crop 83x400+0+0 -format '%[fx:maxima]' info:)" = 0 ] ||
  { echo "the bar left of the picture is not black"; keep_failure "$work/small.png"; exit 1; }
stop_window

# With a window manager.
evilwm >/dev/null 2>&1 &
wm=$!
sleep 0.5
start_window "$work/window"
show_map
# The desktop is told the smallest size; a window manager keeps the window to it.
hints=$(xprop -id "$win" WM_NORMAL_HINTS)
grep -q 'program specified minimum size: 640 by 480' <<<"$hints" ||
  { echo "no minimum size of 640 x 480"; echo "$hints"; exit 1; }

xdotool key alt+Return
wait_size 1600 1200
sleep 0.5
# Twice 640 x 480 in the middle of the 1600 x 1200 screen.
shot full 160 120 1280 960
convert "$work/full.png" -filter point -resize '640x480!' "$work/full-picture.png"
same_picture "$work/full-picture.png" "$expected"
shot bar 0 0 1600 120
[ "$(convert "$work/bar.png" -format '%[fx:maxima]' info:)" = 0 ] ||
  { echo "the bar above the full-screen picture is not black"; keep_failure "$work/bar.png"; exit 1; }

xdotool key F11
wait_size 1280 960
sleep 0.5
shot back
convert "$work/back.png" -filter point -resize '640x480!' "$work/back-picture.png"
same_picture "$work/back-picture.png" "$expected"
stop_window
echo "the map stays whole at 700 x 400, at the minimum size and in full screen"
