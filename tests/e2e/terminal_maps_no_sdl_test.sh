#!/usr/bin/env bash
# terminal_maps_no_sdl_test.sh TALVOREN SOURCE_DIR: a terminal session, chosen by
# TALVOREN_DISPLAY or because there is no desktop, shows the map in tmux without ever mapping
# SDL or the window module: the window's code lives in libtalvoren-window.so, loaded only for
# the window.
set -euo pipefail
talvoren=$(realpath "$1") source=$(realpath "$2")
command -v tmux >/dev/null || exit 77
[ -f "$(dirname "$talvoren")/libtalvoren-window.so" ] ||
  { echo "no window module beside $talvoren"; exit 1; }

work=$(mktemp -d)
sock="talvoren-nosdl-$$"
cleanup() { tmux -L "$sock" kill-server 2>/dev/null || true; sleep 0.2; rm -rf "$work"; }
trap cleanup EXIT
cp "$source/data/location.dat" "$source/data/worldmap.dat" "$work/"

wait_for() {
  for _ in $(seq 100); do
    tmux -L "$sock" capture-pane -p -t nosdl | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1"; tmux -L "$sock" capture-pane -p -t nosdl; exit 1
}

# session ENV...: the form, a search and the map with that environment; then what is mapped.
session() {
  tmux -L "$sock" -f /dev/null new-session -d -s nosdl -x 80 -y 25 -c "$work" \
    "exec env -u DISPLAY -u WAYLAND_DISPLAY $* '$talvoren'"
  local pid
  pid=$(tmux -L "$sock" display -p -t nosdl '#{pane_pid}')
  if [ ! -f "$work/HOMEQTH.DAT" ]; then
    wait_for "Callsign"
    for k in AB1CD Enter Seattle Enter Enter WA Enter 47.6 Enter 122.33 Enter Y; do
      tmux -L "$sock" send-keys -t nosdl "$k"
      sleep 0.05
    done
  fi
  wait_for "Quit"
  tmux -L "$sock" send-keys -t nosdl w1
  sleep 0.2
  tmux -L "$sock" send-keys -t nosdl Enter
  wait_for "Miles"
  if grep -E 'SDL|talvoren-window' "/proc/$pid/maps"; then
    echo "a terminal session ($*) mapped window code"; exit 1
  fi
  tmux -L "$sock" kill-server
  sleep 0.2
}

session TALVOREN_DISPLAY=terminal
session TERM=xterm-256color
echo "terminal sessions map no SDL"
