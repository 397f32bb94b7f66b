#!/usr/bin/env bash
# terminal_sizes_test.sh TALVOREN REPLAY SOURCE_DIR: talvoren in tmux panes of the sizes users
# meet. At 80 x 24 (the default of most terminals) every screen is used, each checked against
# the replay frame of the same keys less its one blank row, with the cursor on the field asked
# for: the home station form, the menu, the three searches and their maps, the home station
# display, the editor with its entry, change and delete screens. A pane shrunk below 80 x 24
# shows the size notice and the screen comes back as soon as it is large enough again. The map
# at 80 x 24 and in 132 x 43, 200 x 60 and 100 x 30 panes shows the compass letters and clean
# panel lines, centred within the picture, on a round disc that grows with the pane. The pane's title names the screen; the caller's comes back after the end.
set -euo pipefail
talvoren=$1 replay=$2 source=$3
command -v tmux >/dev/null && command -v python3 >/dev/null || exit 77

. "$source/tests/e2e/tmux_lib.sh"
e2e_start sizes "$source"

# The same keys as tmux keys (one word a key, "text:..." typed literally) and in the replay
# tool's notation; each key waited for is one frame, so frame N is the screen before key N.
keys=(text:AB1CD Enter text:Seattle Enter Enter text:WA Enter text:47.6 Enter text:122.33 Enter text:Y
  F1 text:Bos Enter Escape F2 text:MA Enter Escape F3 text:Ja Enter Escape F4 text:N
  F5 F1 text:ZZ9ZZ Enter text:Paris Enter Enter text:France Enter Escape F2 Escape F3 text:N)
printf '%s' 'AB1CD<ENTER>Seattle<ENTER><ENTER>WA<ENTER>47.6<ENTER>122.33<ENTER>Y' \
  '<F1>Bos<ENTER><ESC><F2>MA<ENTER><ESC><F3>Ja<ENTER><ESC><F4>N<F5><F1>ZZ9ZZ<ENTER>Paris<ENTER>' \
  '<ENTER>France<ENTER><ESC><F2><ESC><F3>N<ESC><ESC><ESC>' > "$work/keys"
(cd "$work/replay" && "$replay" ../keys frames >/dev/null) || true
frame() { printf '%s/replay/frames/%04d' "$work" "$1"; }

t() { tmux -L "$sock" "$@"; }
pane() { t capture-pane -p -e -t e2e; }
# Waits until the pane shows replay frame N less one row that loses nothing.
check() {
  for _ in $(seq 50); do
    pane > "$work/capture"
    if python3 "$source/tests/e2e/compare_screen.py" "$work/capture" "$(frame "$1").txt" --rows 24 \
      > "$work/diff"; then
      # The cursor stands where the frame has it (row 25 of the frame is the one left out here).
      read -r _ column row shape < <(head -1 "$(frame "$1").txt")
      if [ "$shape" = 0 ] ||
        [ "$(t display -p -t e2e '#{cursor_x} #{cursor_y} #{cursor_flag}')" = "$((column - 1)) $((row - 1)) 1" ]; then
        return 0
      fi
    fi
    sleep 0.1
  done
  echo "the 80 x 24 pane differs from replay frame $1:"; cat "$work/diff"
  t display -p -t e2e 'cursor #{cursor_x},#{cursor_y} shown #{cursor_flag}'; head -1 "$(frame "$1").txt"
  t capture-pane -p -t e2e; return 1
}
map_ok() {
  wait_for " Miles"
  sleep 0.3
  pane > "$work/map"
  python3 "$source/tests/e2e/map_pane.py" "$work/map" "$@" || { t capture-pane -p -t e2e; return 1; }
}
send() {
  case $1 in text:*) t send-keys -t e2e -l "${1#text:}" ;; *) t send-keys -t e2e "$1" ;; esac
}

t -f /dev/null new-session -d -s e2e -x 80 -y 24 -c "$work/pane" "bash --norc --noprofile"
t set -g remain-on-exit on
t set -g default-terminal tmux-256color
t send-keys -t e2e "PS1='$ '; clear; printf '\\033]2;caller-title\\033\\\\'; echo caller-text" Enter
wait_for caller-text
[ "$(t display -p -t e2e '#{pane_title}')" = caller-title ] || { echo "tmux keeps no pane title"; exit 1; }
t send-keys -t e2e "TALVOREN_DISPLAY=terminal '$talvoren'; echo exit=\$?" Enter

# Key by key: frame N before key N; a map comes where the replay wrote a picture.
n=1
maps=0
for key in "${keys[@]}"; do
  if [ -f "$(frame "$n").png" ]; then
    map_ok
    maps=$((maps + 1))
  else
    check "$n"
  fi
  if [ "$n" = 3 ]; then
    # Below 80 x 24 the notice; the form comes back as it was once the pane is large enough.
    t resize-window -t e2e -x 70 -y 20
    wait_for "Talvoren needs 80 x 24, this terminal is 70 x 20."
    t capture-pane -p -t e2e | grep -qF "larger and Talvoren goes on at once." ||
      { echo "the notice does not say that a larger window goes on"; t capture-pane -p -t e2e; exit 1; }
    t resize-window -t e2e -x 80 -y 24
    check "$n"
  fi
  case $key in text:*) n=$((n + ${#key} - 5)) ;; *) n=$((n + 1)) ;; esac
  send "$key"
  # Literal text is several keys; the frame after its last one is checked.
  sleep 0.05
done
check "$n"
echo "80 x 24: $n screens as the replay frames, $maps maps checked"

# A larger pane gives a larger map, still round.
t send-keys -t e2e Escape
wait_for "Please Enter DX"
# The pane's title names the screen while the program runs.
title=$(t display -p -t e2e '#{pane_title}')
[ "$title" = "Talvoren: main menu" ] || { echo "the pane's title is $title"; exit 1; }
t resize-window -t e2e -x 132 -y 43
t send-keys -t e2e -l w1; t send-keys -t e2e Enter
map_ok 79 "Boston, MA" "2483 Miles" "Press any key to continue." | tee "$work/large"
read -r _ size _ < <(grep '^disc' "$work/large")
# 43 rows hold a ring of about 37 rows, 74 columns across; 80 x 24 has room for 42.
[ "${size%% *}" -ge 70 ] || { echo "the map did not grow with the pane: $size"; exit 1; }
t send-keys -t e2e Escape
wait_for "Please Enter DX"
# The panel stays centred within the picture on a large pane and a middling one.
for pane_size in "200 60" "100 30"; do
  read -r x y <<<"$pane_size"
  t resize-window -t e2e -x "$x" -y "$y"
  t send-keys -t e2e -l w1; t send-keys -t e2e Enter
  map_ok 79 "Boston, MA" "2483 Miles" "Press any key to continue." >/dev/null
  t send-keys -t e2e Escape
  wait_for "Please Enter DX"
done
t send-keys -t e2e Escape
wait_for "exit=0"
[ "$(t display -p -t e2e '#{pane_title}')" = caller-title ] ||
  { echo "the caller's title did not come back: $(t display -p -t e2e '#{pane_title}')"; exit 1; }
echo "every screen works at 80 x 24; the map grows with the pane"
