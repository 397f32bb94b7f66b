# xterm_lib.sh: sourced by the xterm end-to-end scripts. xterm_start SOURCE_DIR [SHOTS_DIR]
# makes $work with the folder run/ seeded with the shipped data, and $shots (SHOTS_DIR, else a
# folder in $work) for the screenshots; $work goes again on exit. $xterm_window and
# $xterm_form are lines for the session scripts run under xvfb-run: the first finds the xterm
# of resource name $class and focuses it, the second types the home station form (AB1CD,
# Seattle, WA) with xdotool, each key waited for $wait seconds.
xterm_start() {
  work=$(mktemp -d)
  shots=${2:-$work/shots}
  mkdir -p "$shots" "$work/run"
  trap 'rm -rf "$work"' EXIT
  cp "$1/data/location.dat" "$1/data/worldmap.dat" "$work/run/"
}

xterm_window='window=$(xdotool search --sync --onlyvisible --classname "$class" | head -1)
# A window not yet mapped refuses the focus (BadMatch); ask again until it takes it.
for _ in $(seq 50); do xdotool windowfocus --sync "$window" 2>/dev/null && break; sleep 0.1; done
type() { xdotool type --delay 60 "$1"; sleep "$wait"; }
key() { xdotool key "$1"; sleep "$wait"; }'
xterm_form='type AB1CD; key Return; type Seattle; key Return; key Return; type WA; key Return
type 47.6; key Return; type 122.33; key Return; type Y'
