#!/usr/bin/env bash
# rotator_path_test.sh TALVOREN REPLAY SOURCE_DIR: talvoren in an 80 x 40 tmux pane (the map
# there leaves rows free above and below it) with TALVOREN_ROTATOR naming Hamlib's rotctld
# (dummy rotator) on 127.0.0.1 at a port picked here. The status line stands in the pane's
# last row, under the menu and under the map, whose other rows are those of the same map
# without a rotator. On the map Alt+L as CSI u turns the rotator to the long path and Alt+S as
# modifyOtherKeys back to the short one, the map staying; Escape and l, as tmux sends Meta-l,
# stay Escape and then l; on the menu the CSI u form is swallowed as it always was.
set -euo pipefail
talvoren=$1 replay=$2 source=$3
for tool in tmux rotctld python3; do command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }; done
. "$source/tests/e2e/tmux_lib.sh"
. "$source/tests/e2e/rotctld_lib.sh"
e2e_start rotator-path "$source"
trap 'stop_rotctld; e2e_cleanup' EXIT
last_row() { t capture-pane -p -t e2e | sed -n 40p; }
# wait_status TEXT: waits up to 10 s for the title to end in " | TEXT" and the last row to be
# TEXT.
wait_status() {
  for _ in $(seq 100); do
    [ "$(pane_title)" = "$map | $1" ] && [ "$(last_row)" = "$1" ] && return 0
    sleep 0.1
  done
  echo "the title is \"$(pane_title)\" and the last row \"$(last_row)\", not \"$1\""; exit 1
}
# same_map: the pane's first 39 rows are those of the map without a rotator.
same_map() {
  t capture-pane -p -e -t e2e | head -n 39 > "$work/map-rows"
  cmp -s "$work/map-rows" "$work/plain-map-rows" ||
    { echo "the map is not the one without a rotator"; diff "$work/map-rows" "$work/plain-map-rows" | head; exit 1; }
}

seattle_home

# The map without a rotator: no status line.
t -f /dev/null new-session -d -s e2e -x 80 -y 40 -c "$work/pane" "TALVOREN_DISPLAY=terminal '$talvoren'"
t set -g remain-on-exit on
wait_for "Please Enter DX"
t send-keys -t e2e -l w1
t send-keys -t e2e Enter
wait_for " Miles"
sleep 0.3
t capture-pane -p -e -t e2e | head -n 39 > "$work/plain-map-rows"
[ -z "$(last_row)" ] || { echo "a status line without a setting: $(last_row)"; exit 1; }
t kill-session -t e2e

start_rotctld
t -f /dev/null new-session -d -s e2e -x 80 -y 40 -c "$work/pane" \
  "TALVOREN_DISPLAY=terminal TALVOREN_ROTATOR='-m 2 -r 127.0.0.1:$port' '$talvoren'"
t set -g remain-on-exit on
wait_for "Please Enter DX"
map="Talvoren: main menu"
wait_status "rotator: at 0°"
t send-keys -t e2e -l w1
t send-keys -t e2e Enter
wait_for " Miles"
map="Talvoren: W1 Boston, MA, 79°, 2483 mi"
wait_status "rotator: turning to 79°"
sleep 0.3
same_map

t send-keys -t e2e -H 1b 5b 31 30 38 3b 33 75                   # ESC [ 108 ; 3 u
wait_status "rotator: LP 259° turning"
same_map
t send-keys -t e2e -H 1b 5b 32 37 3b 33 3b 31 31 35 7e          # ESC [ 27 ; 3 ; 115 ~
wait_status "rotator: SP 79° turning"
same_map
echo "Alt+L and Alt+S on the map: $(pane_title)"

# Meta-l as tmux sends it, ESC l: Escape leaves the map, l begins a callsign on the menu.
t send-keys -t e2e M-l
wait_for "Callsign: l"
t send-keys -t e2e -H 1b 5b 31 30 38 3b 33 75
t send-keys -t e2e -l w
wait_for "Callsign: lw"
case $(pane_title) in *LP*) echo "Alt+L turned the rotator on the menu: $(pane_title)"; exit 1 ;; esac
echo "on the menu: $(t capture-pane -p -t e2e | grep -F 'Callsign:')"
