#!/usr/bin/env bash
# rotator_flood_title_test.sh TALVOREN REPLAY SOURCE_DIR: talvoren in a tmux pane with
# TALVOREN_ROTATOR naming a peer on 127.0.0.1 that sends an endless state dump to each
# connection (a wrong port, a device that is not a rotator). The pane's title comes to say the
# rotator is not reachable while the menu waits for a key; over the next seconds the program
# uses under 5 % of a core; leaving, the farewell says the rotator was not reachable.
set -euo pipefail
talvoren=$1 replay=$2 source=$3
for tool in tmux python3; do command -v "$tool" >/dev/null || { echo "no $tool"; exit 77; }; done

. "$source/tests/e2e/tmux_lib.sh"
e2e_start rotator-flood-title "$source"
peer_pid=
trap '[ -z "$peer_pid" ] || kill "$peer_pid" 2>/dev/null || true; e2e_cleanup' EXIT
t() { tmux -L "$sock" "$@"; }
title() { t display -p -t e2e '#{pane_title}'; }

printf '%s' 'AB1CD<ENTER>Seattle<ENTER><ENTER>WA<ENTER>47.6<ENTER>122.33<ENTER>Y<ESC>' > "$work/home.keys"
(cd "$work/replay" && "$replay" ../home.keys frames >/dev/null)
cp "$work/replay/HOMEQTH.DAT" "$work/replay/map.grf" "$work/pane/"

# A peer that sends an endless state dump to each connection; a minute at most.
python3 "$source/tests/e2e/rotator_streaming_peer.py" '1\n' > "$work/peer" &
peer_pid=$!
for _ in $(seq 100); do [ -s "$work/peer" ] && break; sleep 0.05; done
port=$(head -1 "$work/peer")

t -f /dev/null new-session -d -s e2e -x 80 -y 25 -c "$work/pane" \
  "TALVOREN_DISPLAY=terminal TALVOREN_ROTATOR='-m 2 -r 127.0.0.1:$port' exec '$talvoren'"
t set -g remain-on-exit on
pid=$(t display -p -t e2e '#{pane_pid}')
wait_for "Please Enter DX"

want="Talvoren: main menu | rotator: not reachable (endless answer)"
seen=
for _ in $(seq 100); do
  seen=$(title)
  [ "$seen" = "$want" ] && break
  sleep 0.1
done
[ "$seen" = "$want" ] || { echo "the pane's title is \"$seen\", not \"$want\""; exit 1; }
echo "title without a key: $seen"

# Processor time in clock ticks (fields 14 and 15 of /proc/PID/stat) over 3 s of waiting.
ticks() { sed 's/.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }
hz=$(getconf CLK_TCK)
before=$(ticks)
start=$(date +%s%N)
sleep 3
used=$(( $(ticks) - before ))
wall_ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "processor time: $used ticks of 1/$hz s in $wall_ms ms"
[ $(( used * 1000 * 20 )) -lt $(( wall_ms * hz )) ] ||
  { echo "the program used over 5 % of a core while the peer sent"; exit 1; }

t send-keys -t e2e Escape
for _ in $(seq 100); do [ "$(t display -p -t e2e '#{pane_dead}')" = 1 ] && break; sleep 0.1; done
after=$(t capture-pane -p -S - -t e2e)
printf '%s\n' "$after" | grep -A1 -x '73 from Q3VEX...Please notify me of any unexplained errors or problems.' |
  grep -qx 'rotator: not reachable during this run (endless answer)' ||
  { echo "no rotator line in the farewell"; echo "$after"; exit 1; }
echo "the farewell says the rotator was not reachable"
