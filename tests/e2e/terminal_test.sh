#!/usr/bin/env bash
# terminal_test.sh TALVOREN REPLAY SOURCE_DIR: runs talvoren in an 80 x 25 tmux pane as a user
# would (home station form, a callsign search, the editor, Escape out) and checks the pane
# against the replay tool's frames of the same keys, then that the caller's screen and the
# farewell come back after the program ends.
set -euo pipefail
talvoren=$1 replay=$2 source=$3
command -v tmux >/dev/null && command -v python3 >/dev/null || exit 77

. "$source/tests/e2e/tmux_lib.sh"
e2e_start e2e "$source"

form=(AB1CD Enter Seattle Enter Enter WA Enter 47.6 Enter 122.33 Enter Y)
# The same keys in the replay tool's notation; each key waited for is one frame.
printf '%s' 'AB1CD<ENTER>Seattle<ENTER><ENTER>WA<ENTER>47.6<ENTER>122.33<ENTER>Yw1<ENTER><ESC><F5><ESC><ESC>' \
  > "$work/keys"
(cd "$work/replay" && "$replay" ../keys frames >/dev/null)
frame() { printf '%s/replay/frames/%04d.txt' "$work" "$1"; }
# Frame numbers: 1 the empty form; after the form's 31 keys the menu is frame 32; two keys
# of search and Enter later the map is frame 35.png, Escape brings the menu back at 36 and
# F5 gives the editor at 37.

pane() { tmux -L "$sock" capture-pane -p -e -t e2e; }
check() {
  sleep 0.3  # let the last repaint finish
  pane > "$work/capture"
  if ! python3 "$source/tests/e2e/compare_screen.py" "$work/capture" "$(frame "$1")"; then
    echo "the pane differs from replay frame $1"; return 1
  fi
}
keys() { for k in "$@"; do tmux -L "$sock" send-keys -t e2e "$k"; sleep 0.05; done; }

tmux -L "$sock" -f /dev/null new-session -d -s e2e -x 80 -y 25 -c "$work/pane" "bash --norc --noprofile"
tmux -L "$sock" set -g remain-on-exit on
tmux -L "$sock" set -g default-terminal tmux-256color
tmux -L "$sock" send-keys -t e2e "PS1='$ '; clear; echo caller-text" Enter
wait_for caller-text
tmux -L "$sock" send-keys -t e2e "TALVOREN_DISPLAY=terminal '$talvoren'; echo exit=\$?" Enter

wait_for "Please enter your QTH data."
check 1
for k in "${form[@]}"; do
  case $k in Enter) keys Enter ;; *) tmux -L "$sock" send-keys -t e2e -l "$k"; sleep 0.05 ;; esac
done
wait_for "Please Enter DX"
check 32
tmux -L "$sock" send-keys -t e2e -l w1; keys Enter
sleep 1
keys Escape
wait_for "Please Enter DX"
check 36
keys F5
wait_for "F1-ADD NEW"
check 37
keys Escape
wait_for "Please Enter DX"
keys Escape
wait_for "exit=0"

after=$(tmux -L "$sock" capture-pane -p -t e2e)
printf '%s\n' "$after" | grep -qx 'caller-text' || { echo "caller's text is gone"; echo "$after"; exit 1; }
printf '%s\n' "$after" | grep -A1 -x 'caller-text' | grep -q "^\$ TALVOREN_DISPLAY=terminal" ||
  { echo "the caller's screen did not come back as it was"; echo "$after"; exit 1; }
printf '%s\n' "$after" |
  grep -qx '73 from Q3VEX...Please notify me of any unexplained errors or problems.' ||
  { echo "no farewell"; echo "$after"; exit 1; }
[ "$(tmux -L "$sock" display -p -t e2e '#{alternate_on}')" = 0 ] || { echo "still on the alternate screen"; exit 1; }
echo "terminal session matches the replay frames"
