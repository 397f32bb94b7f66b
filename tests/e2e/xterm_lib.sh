# xterm_lib.sh: sourced by the xterm end-to-end scripts. xterm_start SOURCE_DIR [SHOTS_DIR]
# makes $work with the folder run/ seeded with the shipped data, and $shots (SHOTS_DIR, else a
# folder in $work) for the screenshots; $work goes again on exit.
xterm_start() {
  work=$(mktemp -d)
  shots=${2:-$work/shots}
  mkdir -p "$shots" "$work/run"
  trap 'rm -rf "$work"' EXIT
  cp "$1/data/location.dat" "$1/data/worldmap.dat" "$work/run/"
}
