#!/usr/bin/env bash
# rotator_title_test.sh TALVOREN REPLAY SOURCE_DIR: talvoren in a tmux pane with
# TALVOREN_ROTATOR naming Hamlib's rotctld (dummy rotator) on 127.0.0.1 at a port picked here.
# After a W1 search from Seattle the rotator turns to 79 degrees, and the pane's title comes
# to "rotator: at 79°" while the map waits for a key, with no key pressed and the map's cells
# as they were. Then rotctld ends, and the next result's title says the rotator cannot be
# reached.
set -euo pipefail
talvoren=$1 replay=$2 source=$3
for tool in tmux rotctld python3; do command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }; done

. "$source/tests/e2e/tmux_lib.sh"
. "$source/tests/e2e/rotctld_lib.sh"
e2e_start rotator-title "$source"
trap 'stop_rotctld; e2e_cleanup' EXIT
t() { tmux -L "$sock" "$@"; }
title() { t display -p -t e2e '#{pane_title}'; }

# The home station in Seattle, stored by the replay tool from the first-start form.
printf '%s' 'AB1CD<ENTER>Seattle<ENTER><ENTER>WA<ENTER>47.6<ENTER>122.33<ENTER>Y<ESC>' > "$work/home.keys"
(cd "$work/replay" && "$replay" ../home.keys frames >/dev/null)
cp "$work/replay/HOMEQTH.DAT" "$work/replay/map.grf" "$work/pane/"

start_rotctld

t -f /dev/null new-session -d -s e2e -x 80 -y 25 -c "$work/pane" \
  "TALVOREN_DISPLAY=terminal TALVOREN_ROTATOR='-m 2 -r 127.0.0.1:$port' '$talvoren'"
t set -g remain-on-exit on
wait_for "Please Enter DX"
t send-keys -t e2e -l w1
t send-keys -t e2e Enter
wait_for " Miles"
sleep 0.3
t capture-pane -p -e -t e2e > "$work/map"

# The dummy turns 6 degrees a second: 79 degrees from north in some 13 s.
want="Talvoren: W1 Boston, MA, 79°, 2483 mi | rotator: at 79°"
seen=
for _ in $(seq 600); do
  seen=$(title)
  [ "$seen" = "$want" ] && break
  sleep 0.1
done
[ "$seen" = "$want" ] || { echo "the pane's title is \"$seen\", not \"$want\""; exit 1; }
echo "title reached without a key: $seen"

# The map still waits for its key: the same cells, and the program still there.
t capture-pane -p -e -t e2e > "$work/map-after"
cmp -s "$work/map" "$work/map-after" || { echo "the map changed while its title did"; diff "$work/map" "$work/map-after" | head; exit 1; }
[ "$(t display -p -t e2e '#{pane_dead}')" = 0 ] || { echo "the program ended"; exit 1; }
t send-keys -t e2e Escape
wait_for "Please Enter DX"

# rotctld ends: the next result's title says the rotator cannot be reached, the map as ever.
stop_rotctld
wait "$rotctld_pid" 2>/dev/null || true
t send-keys -t e2e -l ja
t send-keys -t e2e Enter
wait_for " Miles"
for _ in $(seq 300); do
  seen=$(title)
  [[ "$seen" == "Talvoren: JA "*" | rotator: not reachable ("*")" ]] && break
  sleep 0.1
done
[[ "$seen" == "Talvoren: JA "*" | rotator: not reachable ("*")" ]] ||
  { echo "with rotctld gone the pane's title is \"$seen\""; exit 1; }
echo "rotator gone: $seen"
t send-keys -t e2e Escape
wait_for "Please Enter DX"
