#!/usr/bin/env bash
# rotator_window_path_test.sh TALVOREN REPLAY SOURCE_DIR STATUS_LINE_PNG: talvoren in its
# window on a virtual X server, made larger than twice the picture, with TALVOREN_ROTATOR
# naming Hamlib's rotctld (dummy rotator) on 127.0.0.1 at a port picked here. On the map to
# W1 from Seattle (79°), Alt+L turns the rotator to the long path (259°) and Alt+S back;
# rotctld ends up there each time, the title and the status line in the bar below the picture
# say which path, and the map stays as the replay tool draws it: the window keeps both keys.
# On the menu Alt+L types its letter as it always did.
set -euo pipefail
talvoren=$(realpath "$1") replay=$(realpath "$2") source=$(realpath "$3") strip_png=$(realpath "$4")
for tool in rotctld rotctl python3; do command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }; done

more_tools=
. "$(dirname "$0")/window_lib.sh"
. "$(dirname "$0")/rotctld_lib.sh"
trap 'stop_rotctld; cleanup' EXIT

make_station "$work/window"
expected=$(map_frame "$work/window")
start_rotctld

TALVOREN_ROTATOR="-m 2 -r 127.0.0.1:$port" start_window "$work/window"
# 1400 x 1100: the picture at 2x from (60, 70), a bar of 70 lines below it.
xdotool windowsize "$win" 1400 1100
for _ in $(seq 50); do case $(title) in "Talvoren: main menu"*) break ;; esac; sleep 0.1; done
xdotool type --delay 50 w1
xdotool key Return
map="Talvoren: W1 Boston, MA, 79°, 2483 mi"
expect_title "$map | rotator: turning to 79°"

# wait_title TEXT: waits up to 60 s (the dummy turns 6 degrees a second) for the title TEXT.
wait_title() {
  for _ in $(seq 600); do [ "$(title)" = "$1" ] && return 0; sleep 0.1; done
  expect_title "$1"
}
# azimuth_near DEG: whether rotctld's dummy stands within a degree of DEG, as a bearing.
azimuth_near() {
  local az
  az=$(rotctl -m 2 -r "127.0.0.1:$port" p | head -n 1)
  python3 -c "import sys; d = (float(sys.argv[1]) - float(sys.argv[2])) % 360; sys.exit(0 if min(d, 360 - d) <= 1 else 1)" "$az" "$1" ||
    { echo "rotctld stands at $az, not at $1"; exit 1; }
}
# status_line TEXT: the bar below the picture shows TEXT at 2x from the picture's left edge,
# and nothing else; the picture is the replay tool's.
status_line() {
  "$strip_png" "$1" "$work/expected-strip.png"
  local w
  w=$(identify -format '%w' "$work/expected-strip.png")
  sleep 0.3
  import -window "$win" "$work/window.png"
  convert "$work/window.png" -crop "$((2 * w))x32+60+1049" +repage -filter point -resize "${w}x16!" \
    "$work/strip.png"
  same_picture "$work/strip.png" "$work/expected-strip.png"
  convert "$work/window.png" -crop 1280x960+60+70 +repage -filter point -resize '640x480!' \
    "$work/picture.png"
  same_picture "$work/picture.png" "$expected"
  # The rest of the bars stays black.
  [ "$(convert "$work/window.png" -crop 1400x70+0+0 -format '%[fx:maxima]' info:)" = 0 ] ||
    { echo "the bar above the picture is not black"; keep_failure "$work/window.png"; exit 1; }
  [ "$(convert "$work/window.png" -crop "$((1340 - 2 * w))x32+$((60 + 2 * w))+1049" -format '%[fx:maxima]' info:)" = 0 ] ||
    { echo "the status line is longer than \"$1\""; keep_failure "$work/window.png"; exit 1; }
}

xdotool key alt+l
expect_title "$map | rotator: LP 259° turning"
status_line "rotator: LP 259° turning"
wait_title "$map | rotator: LP at 259°"
azimuth_near 259.4
status_line "rotator: LP at 259°"
echo "Alt+L: the long path, $(title)"

xdotool key alt+s
expect_title "$map | rotator: SP 79° turning"
wait_title "$map | rotator: SP at 79°"
azimuth_near 79.4
status_line "rotator: SP at 79°"
echo "Alt+S: the short path, $(title)"

# Any other key leaves the map as ever; on the menu Alt+L is the letter l.
xdotool key Escape
expect_title "Talvoren: main menu | rotator: SP at 79°"
xdotool key alt+l
xdotool key Return
for _ in $(seq 50); do case $(title) in "Talvoren: L"*) break ;; esac; sleep 0.1; done
case $(title) in
  "Talvoren: L"*"| rotator: turning to"*) echo "on the menu Alt+L typed l: $(title)" ;;
  *) echo "Alt+L on the menu did not search for l: $(title)"; exit 1 ;;
esac
stop_window
