# tmux_lib.sh: sourced by the tmux end-to-end scripts. e2e_start NAME SOURCE_DIR makes $work
# with the folders replay/ and pane/ seeded with the shipped data, and names a tmux server of
# the script's own ($sock); both go again on exit. wait_for TEXT waits until the pane e2e
# shows TEXT, or fails after 10 s with the pane printed. t runs tmux on that server,
# pane_title gives the title of the pane e2e, and seattle_home stores a home station in
# Seattle (with its map.grf) in pane/ by the replay tool from the first-start form ($replay).
e2e_start() {
  work=$(mktemp -d)
  sock="talvoren-$1-$$"
  trap e2e_cleanup EXIT
  mkdir -p "$work/replay" "$work/pane"
  for dir in replay pane; do
    cp "$2/data/location.dat" "$2/data/worldmap.dat" "$work/$dir/"
  done
}
e2e_cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  sleep 0.2
  rm -rf "$work" 2>/dev/null || true
}
wait_for() {
  for _ in $(seq 100); do
    if tmux -L "$sock" capture-pane -p -t e2e | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for: $1"; tmux -L "$sock" capture-pane -p -t e2e; return 1
}
t() { tmux -L "$sock" "$@"; }
pane_title() { t display -p -t e2e '#{pane_title}'; }
seattle_home() {
  printf '%s' 'AB1CD<ENTER>Seattle<ENTER><ENTER>WA<ENTER>47.6<ENTER>122.33<ENTER>Y<ESC>' > "$work/home.keys"
  (cd "$work/replay" && "$replay" ../home.keys frames >/dev/null)
  cp "$work/replay/HOMEQTH.DAT" "$work/replay/map.grf" "$work/pane/"
}
