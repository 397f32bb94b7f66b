# Shared by the window tests, which source it first with $talvoren, $replay and $source set
# (and $more_tools naming what else they need). It runs the test again inside a virtual X
# server of 1600 x 1200, where the window starts at twice 640 x 480; there it makes $work and
# cleans up after the test: the program ($pid) and the window manager ($wm), where they still
# run, and $work.

if [ -z "${TALVOREN_WINDOW_TEST_INNER:-}" ]; then
  for tool in xvfb-run xdotool xprop xwininfo import convert compare ${more_tools:-}; do
    command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
  done
  TALVOREN_WINDOW_TEST_INNER=1 exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$@"
fi

work=$(mktemp -d)
pid=
wm=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  if [ -n "$wm" ] && kill -0 "$wm" 2>/dev/null; then kill "$wm"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# make_station DIR: a folder with the shipped data and a stored home station in Seattle, made
# by the replay tool from the first-start form (with its map.grf).
make_station() {
  mkdir -p "$1"
  cp "$source/data/location.dat" "$source/data/worldmap.dat" "$1/"
  printf '%s' 'AB1CD<ENTER>Seattle<ENTER><ENTER>WA<ENTER>47.6<ENTER>122.33<ENTER>Y<ESC>' \
    > "$work/home.keys"
  (cd "$1" && "$replay" "$work/home.keys" "$work/home-frames" >/dev/null)
  [ -f "$1/HOMEQTH.DAT" ] || { echo "the replay tool stored no home station"; exit 1; }
}

# map_frame DIR: the replay tool's picture of the map to W1 from a copy of DIR, as PNG path.
map_frame() {
  rm -rf "$work/replay" "$work/frames"
  cp -r "$1" "$work/replay"
  printf '%s' 'w1<ENTER><ESC><ESC>' > "$work/search.keys"
  (cd "$work/replay" && "$replay" "$work/search.keys" "$work/frames" >/dev/null)
  local frame
  frame=$(find "$work/frames" -name '*.png' | sort | head -n 1)
  [ -n "$frame" ] || { echo "the replay tool drew no map"; exit 1; }
  echo "$frame"
}

# start_window DIR: runs talvoren in its window from DIR; sets $pid and $win.
start_window() {
  (cd "$1" && TALVOREN_DISPLAY=window SDL_RENDER_DRIVER=software exec "$talvoren") \
    > "$work/stdout" 2> "$work/stderr" &
  pid=$!
  win=$(timeout 20 xdotool search --sync --limit 1 --name '^Talvoren') ||
    { echo "no window"; cat "$work/stderr"; exit 1; }
  xdotool windowfocus --sync "$win"
  sleep 0.5
}

# title: the window's title as the desktop reads it (UTF-8).
title() {
  xprop -id "$win" -notype _NET_WM_NAME | sed -e 's/^_NET_WM_NAME = "//' -e 's/"$//'
}

# expect_title TEXT: waits up to 5 s for the window's title to be TEXT.
expect_title() {
  for _ in $(seq 50); do [ "$(title)" = "$1" ] && return 0; sleep 0.1; done
  echo "the window's title is \"$(title)\", not \"$1\""
  exit 1
}

# keep_failure FILES...: keeps the pictures of a failed comparison for a look.
keep_failure() {
  mkdir -p "${TMPDIR:-/tmp}/talvoren-window-test"
  cp "$@" "${TMPDIR:-/tmp}/talvoren-window-test/"
}

# same_picture GOT EXPECTED [FUZZ]: whether two pictures agree in every pixel (within FUZZ).
same_picture() {
  local differing
  differing=$(compare -fuzz "${3:-0}" -metric AE "$1" "$2" null: 2>&1) || true
  if [ "$differing" != 0 ]; then
    echo "$1 differs from $2 in $differing pixels"
    keep_failure "$1" "$2"
    return 1
  fi
}

# stop_window: Escape, as often as it takes from the map, ends the program with its farewell.
stop_window() {
  for _ in 1 2 3; do
    xdotool key Escape
    for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
  done
  if kill -0 "$pid" 2>/dev/null; then echo "the program did not end"; exit 1; fi
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" = 0 ] || { echo "the program ended with status $status"; cat "$work/stderr"; exit 1; }
  grep -qx '73 from Q3VEX...Please notify me of any unexplained errors or problems.' "$work/stdout" ||
    { echo "no farewell"; cat "$work/stdout"; exit 1; }
}
