#!/usr/bin/env bash
# wallmap_shack_test.sh TALVOREN_MAP SOURCE_DIR: the wall map's settings for the shack wall,
# checked in its files with poppler and ImageMagick: the title, A1, A0 and landscape pages, a
# map of a smaller radius and its ring labels, country names, and grey levels only for
# black-and-white printers.
set -euo pipefail
map=$1 source=$2
for tool in pdfinfo pdftotext convert python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# shellcheck source=wallmap_lib.sh
. "$source/tests/e2e/wallmap_lib.sh"
seattle_folder "$source"

# Page sizes: ISO 216 in millimetres, at 72/25.4 points to the millimetre (A1 594 x 841,
# A0 841 x 1189), landscape the same paper turned.
page_size() {  # WANT ARG...
  local want=$1; shift
  "$map" page.pdf "$@" --date 2026-12-22
  local size
  size=$(pdfinfo page.pdf | grep '^Page size:')
  grep -qF -- "$want" <<<"$size" || fail "$*: $size, not $want"
}
page_size "1683.78 x 2383.94 pts" --paper a1
page_size "2383.94 x 3370.39 pts" --paper a0
page_size "1190.55 x 841.89 pts" --paper a3 --landscape
page_size "3370.39 x 2383.94 pts" --paper a0 --landscape

# The title: --title, else with --home the name the map gives that target, else the callsign.
"$map" t.pdf --title "Club station K7ABC" --date 2026-12-22
grep -qF "Club station K7ABC" <<<"$(pdftotext t.pdf -)" || fail "no --title"
grep -q "^Title: *Great-circle map for Club station K7ABC$" <<<"$(pdfinfo t.pdf)" ||
  fail "the PDF's title: $(pdfinfo t.pdf)"
"$map" t.pdf --home DL1ABC --date 2026-12-22
grep -qxF "DL1ABC" <<<"$(pdftotext t.pdf - | sed 's/ *$//')" || fail "--home DL1ABC not its title"

# A map of 3000 km: rings every 500 km, the rim named, and its scale (20002 km, the product's
# half circumference, over 1:165,300,000 is 3000 km over 1:24,800,000 to three figures). Tokyo,
# 7692 km away, is beyond the rim: its path ends there, named.
"$map" r.pdf --paper a3 --radius 3000km --to JA --date 2026-12-22
words=$(pdftotext -layout r.pdf -)
for want in JA "500 km" "1000 km" "2500 km" "3000 km" "Range rings every 500 km" "To 3000 km from home" \
            "Scale 1:24,800,000"; do
  grep -qF -- "$want" <<<"$words" || fail "--radius 3000km does not show \"$want\""
done
grep -qF "2000 km" <<<"$(pdftotext -layout t.pdf -)" || fail "the whole map lost its rings"
"$map" mi.pdf --radius 1900mi -u mi --date 2026-12-22
grep -qF "Range rings every 200 mi" <<<"$(pdftotext -layout mi.pdf -)" || fail "--radius 1900mi -u mi"

# Country names in place of prefixes, each once.
"$map" c.pdf --paper a3 --labels countries --date 2026-12-22
cwords=$(pdftotext c.pdf -)
grep -qF "Japan" <<<"$cwords" || fail "--labels countries shows no Japan"
grep -qxF "JA" <<<"$(tr -s ' \n' '\n\n' <<<"$cwords")" && fail "--labels countries still shows JA"

# Grey levels only: no pixel of the mono PNG has channels further apart than anti-aliasing
# of grey on grey allows; the colour map has many.
saturated() {  # PNG: pixels whose largest and smallest channel differ by more than 8 of 255
  convert "$1" -depth 8 txt:- | python3 -c '
import re, sys
n = 0
for line in sys.stdin:
    m = re.search(r"\((\d+),(\d+),(\d+)", line)
    if m and line[0] != "#":
        c = [int(v) for v in m.groups()]
        n += max(c) - min(c) > 8
print(n)'
}
"$map" mono.png --mono --grid --borders --to JA --to G --date 2026-12-22 --size 500
"$map" colour.png --grid --borders --to JA --to G --date 2026-12-22 --size 500
[ "$(saturated mono.png)" = 0 ] || fail "--mono has $(saturated mono.png) coloured pixels"
[ "$(saturated colour.png)" -gt 10000 ] || fail "the colour map has few coloured pixels"

# Wrong values, told in one line.
for args in "--radius 3000" "--radius 50km" "--radius 30000km" "--labels cities"; do
  # shellcheck disable=SC2086
  set +e; out=$("$map" x.pdf $args 2>&1); got=$?; set -e
  [ "$got" = 2 ] || fail "$args exited $got: $out"
done
[ ! -e x.pdf ] || fail "a wrong command line left a file"
echo "shack map settings checked: title, papers, radius, labels, mono"
