#!/usr/bin/env bash
# rotator_window_title_test.sh TALVOREN REPLAY SOURCE_DIR: talvoren in its window on a
# virtual X server with TALVOREN_ROTATOR naming Hamlib's rotctld (dummy rotator) on 127.0.0.1
# at a port picked here. After a W1 search from Seattle the window's title comes to
# "rotator: at 79°" while the map waits for a key, with no key pressed and the picture as it
# was.
set -euo pipefail
talvoren=$(realpath "$1") replay=$(realpath "$2") source=$(realpath "$3")
for tool in rotctld python3; do command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }; done

more_tools=
. "$(dirname "$0")/window_lib.sh"
. "$(dirname "$0")/rotctld_lib.sh"
trap 'stop_rotctld; cleanup' EXIT

make_station "$work/window"
start_rotctld

TALVOREN_ROTATOR="-m 2 -r 127.0.0.1:$port" start_window "$work/window"
# The rotator's first report (where it stands) may already be there.
for _ in $(seq 50); do case $(title) in "Talvoren: main menu"*) break ;; esac; sleep 0.1; done
xdotool type --delay 50 w1
xdotool key Return
expect_title "Talvoren: W1 Boston, MA, 79°, 2483 mi | rotator: turning to 79°"
sleep 1  # the map is drawn, and the window repainted
import -window "$win" "$work/map.png"

# The dummy turns 6 degrees a second: 79 degrees from north in some 13 s.
want="Talvoren: W1 Boston, MA, 79°, 2483 mi | rotator: at 79°"
for _ in $(seq 600); do [ "$(title)" = "$want" ] && break; sleep 0.1; done
expect_title "$want"
echo "title reached without a key: $want"

import -window "$win" "$work/map-after.png"
same_picture "$work/map-after.png" "$work/map.png"
kill -0 "$pid" || { echo "the program ended"; exit 1; }
xdotool key Escape
expect_title "Talvoren: main menu | rotator: at 79°"
