#!/usr/bin/env bash
# install_session_test.sh DIST_DIR SOURCE_DIR: in an 80 x 25 tmux pane, runs install from a
# copy of the distribution folder into a scratch home, answers its prompts, sees the program
# start, leaves it with Escape, and sees the installer's last words after it.
set -euo pipefail
dist=$1 source=$2
command -v tmux >/dev/null || exit 77
source "$(dirname "$0")/tmux_lib.sh"
work=$(mktemp -d)
sock="talvoren-install-$$"
trap e2e_cleanup EXIT
cp -r "$dist" "$work/dist"
mkdir "$work/home"

tmux -L "$sock" -f /dev/null new-session -d -s e2e -x 80 -y 25 -c "$work/dist" \
  "env HOME='$work/home' HISTFILE=/dev/null TALVOREN_DISPLAY=terminal bash --norc --noprofile"
tmux -L "$sock" set -g remain-on-exit on
tmux -L "$sock" send-keys -t e2e "PS1='$ '; clear; ./install; echo exit=\$?" Enter
wait_for "Enter source drive: A"
tmux -L "$sock" send-keys -t e2e Enter
wait_for "Enter destination drive: C"
tmux -L "$sock" send-keys -t e2e Enter
wait_for '(Y,N)"'
tmux -L "$sock" send-keys -t e2e y
wait_for "Please enter your QTH data."   # the program runs, asking for the home station
tmux -L "$sock" send-keys -t e2e Escape
wait_for "Please Enter DX"
sleep 0.2
tmux -L "$sock" send-keys -t e2e Escape
wait_for "exit="

out=$(tmux -L "$sock" capture-pane -p -t e2e)
grep -qF "Q3VEX's Talvoren Program is installed." <<<"$out" || { echo "$out"; exit 1; }
grep -qF 'To execute enter "TALVOREN".' <<<"$out" || { echo "$out"; exit 1; }
farewell_line=$(grep -nF '73 from Q3VEX' <<<"$out" | cut -d: -f1)
installed_line=$(grep -nF "Talvoren Program is installed." <<<"$out" | cut -d: -f1)
[ -n "$farewell_line" ] && [ "$farewell_line" -lt "$installed_line" ] ||
  { echo "the installer's message must follow the program's farewell"; echo "$out"; exit 1; }
for f in talvoren libtalvoren-window.so location.dat worldmap.dat README libtalvoren-rotator.so; do
  [ -f "$work/home/TALVOREN/$f" ] || { echo "not installed: $f"; ls "$work/home/TALVOREN"; exit 1; }
done
cmp "$work/home/TALVOREN/cty.dat" "$dist/cty.dat" || { echo "cty.dat not installed"; exit 1; }
[ ! -e "$work/home/TALVOREN/install" ] || { echo "the installer's copy was left behind"; exit 1; }
echo "installed and started from the distribution"
