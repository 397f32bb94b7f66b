#!/usr/bin/env bash
# wallmap_test.sh TALVOREN_MAP SOURCE_DIR: runs talvoren-map as a user would, in a scratch
# folder holding a Seattle home station and the shipped location.dat, and checks what it
# writes with poppler (pdfinfo, pdftotext, pdftoppm), xmllint and librsvg: the PDF's page and
# texts, that PDF, SVG and PNG show the same picture, that the same input gives the same
# bytes, and the errors a user can run into.
set -euo pipefail
# Outputs are taken whole before grep reads them: a grep -q at the end of a pipe can end the
# writer with SIGPIPE, which pipefail would count as a failure.
map=$1 source=$2
for tool in pdfinfo pdftotext pdftoppm xmllint rsvg-convert convert compare identify python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 77; }
done
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work"
# shellcheck source=wallmap_lib.sh
. "$source/tests/e2e/wallmap_lib.sh"
seattle_folder "$source"

# The wall map of the issue: A3, with the field grid, from Seattle.
# Paths to a record, coordinates and a locator; the distances and bearings checked against
# PROJ's geod on the program's sphere (60 nautical miles to the degree):
#   47.6 -122.33 35.6895 139.69171 (Tokyo, JA's record): -59.350 7691.629 km
#   47.6 -122.33 -33.87 151.21: -116.526 12461.740 km
#   47.6 -122.33 51.520833 -0.125 (IO91wm's centre): 34.268 7693.789 km
"$map" shack.pdf --paper a3 --grid --borders --to JA --to "33.87S 151.21E" --to io91WM --to dl1abc --date 2026-12-22
info=$(pdfinfo shack.pdf)
grep -q '^Pages: *1$' <<<"$info" || fail "not one page: $info"
grep -q '^Page size: *841.89 x 1190.55 pts (A3)$' <<<"$info" || fail "not A3: $info"
grep -q '^CreationDate: *Tue Dec 22 00:00:00 2026 UTC$' <<<"$info" || fail "creation date: $info"
grep -q '^Creator: *talvoren-map$' <<<"$info" || fail "creator: $info"
text=$(pdftotext -layout shack.pdf -)
for want in W7XYZ "Seattle, WA, USA" "DL1ABC Berlin, Germany" "Locator CN87uo" "47.60° N 122.33° W" 2026-12-22 \
            "Scale 1:" "Range rings every 2000 km" "Short path" "Long path" \
            "JA Tokyo, Japan" "301° 7692 km" "243° 12462 km" "IO91wm" "34° 7694 km" "214° 32310 km" "Scale 1:165,300,000" "2000 km" "Natural Earth"; do
  grep -qF -- "$want" <<<"$text" || fail "the PDF does not show \"$want\""
done
# Compass: the cardinal letters and every ten degrees; the prefixes of location.dat.
words=$(pdftotext shack.pdf - | tr -s ' \n' '\n\n')
for want in N E S W 10 80 100 170 190 260 280 350 JA VK ZS PY 4X CN87uo; do
  grep -qxF -- "$want" <<<"$words" || fail "the PDF has no word \"$want\""
done

# A bearing that rounds to 360 is shown as 0. geod from 60N 10E: 60N 170W at 0 (over the
# pole), 0N 10.4E at 179.54 (its long path 359.54).
"$map" north.pdf --home "60 10" --to "60 -170" --to "0 10.4" --date 2026-12-22 2>/dev/null
text=$(pdftotext -layout north.pdf -)
for want in "60 -170 +0° 6667 km +180° 33337 km" "0 10.4 +180° 6667 km +0° 33337 km"; do
  grep -qE -- "$want" <<<"$text" || fail "the title block does not show \"$want\""
done

# Same input, same bytes; another date changes only the date.
sleep 1
"$map" again.pdf --paper a3 --grid --borders --to JA --to "33.87S 151.21E" --to io91WM --to dl1abc --date 2026-12-22
cmp shack.pdf again.pdf || fail "two runs gave different PDFs"
SOURCE_DATE_EPOCH=1798934400 "$map" epoch.pdf --paper a3 --grid --borders --to JA --to "33.87S 151.21E"
grep -qF 2027-01-03 <<<"$(pdftotext epoch.pdf -)" || fail "SOURCE_DATE_EPOCH not shown as the date"
grep -q 'CreationDate: *Sun Jan  3 00:00:00 2027 UTC' <<<"$(pdfinfo epoch.pdf)" ||
  fail "SOURCE_DATE_EPOCH not the file's date"
for ext in svg png; do
  "$map" one.$ext --date 2026-12-22 --grid
  "$map" two.$ext --date 2026-12-22 --grid
  cmp one.$ext two.$ext || fail "two runs gave different ${ext}s"
done

# PDF, SVG and PNG of the same map at the same size show the same picture.
"$map" same.pdf --paper a4 --grid --to JA --date 2026-12-22
"$map" same.svg --paper a4 --grid --to JA --date 2026-12-22
"$map" same.png --paper a4 --grid --to JA --date 2026-12-22 --size 600
[ "$(identify -format '%w x %h' same.png)" = "600 x 849" ] || fail "PNG size $(identify -format '%w x %h' same.png)"
xmllint --noout same.svg || fail "the SVG is not well-formed XML"
grep -q '<svg' same.svg || fail "no svg element"
pdftoppm -png -singlefile -scale-to-x 600 -scale-to-y 849 same.pdf from_pdf
rsvg-convert -w 600 -h 849 -b white same.svg -o from_svg.png
# Compared at a quarter of the size, where the renderers' different anti-aliasing of text and
# hairlines averages out and land, sea and lines remain.
differing() {
  convert "$1" -scale 25% small_a.png
  convert "$2" -scale 25% small_b.png
  local n
  n=$(compare -metric AE -fuzz 6% small_a.png small_b.png null: 2>&1 || true)
  echo "${n%%.*}"
}
small=$((150 * 212))
for picture in from_pdf.png from_svg.png; do
  n=$(differing same.png "$picture")
  [ "$n" -le $((small * 4 / 100)) ] || fail "$picture differs from the PNG in $n of $small pixels"
done
# ... and a map of another home does not.
"$map" other.png --paper a4 --home "33.87S 151.21E" --grid --to JA --date 2026-12-22 --size 600
n=$(differing same.png other.png)
[ "$n" -gt $((small * 10 / 100)) ] || fail "a map of Sydney looks like Seattle's ($n pixels differ)"

# --help, and the errors: one line, status 2 for a wrong command line, 1 when the map cannot
# be made or written, and no file left behind.
grep -q '^Usage: talvoren-map OUTPUT' <<<"$("$map" --help)" || fail "--help"
expect_error() {  # STATUS TEXT COMMAND...
  local status=$1 text=$2; shift 2
  set +e; out=$("$@" 2>&1); got=$?; set -e
  [ "$got" = "$status" ] || fail "$* exited $got, not $status: $out"
  grep -qF -- "$text" <<<"$out" || fail "$* said: $out"
  [ "$(wc -l <<<"$out")" = 1 ] || fail "$* said more than one line: $out"
}
expect_error 1 "cannot write standard output: No space left on device" \
  bash -c '"$0" --help >/dev/full' "$map"
before=$(ls | sort)
expect_error 2 "OUTPUT must end in .pdf, .svg or .png: shack.jpg" "$map" shack.jpg
expect_error 2 "unknown option --colour" "$map" x.pdf --colour
expect_error 2 "--to QQQ: no record in location.dat" "$map" x.pdf --to QQQ
expect_error 2 "--home SS99: no record in location.dat" "$map" x.pdf --home SS99
expect_error 1 "cannot write nowhere/x.pdf" "$map" nowhere/x.pdf
mkdir locked && chmod a-w locked
if ! touch locked/probe 2>/dev/null; then
  expect_error 1 "cannot write locked/x.pdf" "$map" locked/x.pdf
  [ -z "$(ls locked)" ] || fail "files left in the unwritable folder: $(ls locked)"
fi
rm -f locked/probe
# A write cut off by a file-size limit: told in its line, the temporary gone.
(ulimit -f 100; expect_error 1 "cannot write cut.pdf: File too large" "$map" cut.pdf)
# Where the user's files are missing, no ~/TALVOREN and no shipped copy stands in for them.
alone=(env HOME="$work/nobody" TALVOREN_SHIPPED_DATA=off "$map")
mkdir away && (cd away && expect_error 1 "no home station: HOMEQTH.DAT is not in this folder" "${alone[@]}" x.pdf)
[ -z "$(ls away)" ] || fail "a file was left without a home station: $(ls away)"
head -c 20 HOMEQTH.DAT > away/HOMEQTH.DAT
(cd away && expect_error 1 "HOMEQTH.DAT is damaged" "$map" x.pdf)
# No location.dat there: a failure still says only what failed; a map made says what it lacks.
(cd away && expect_error 2 "--to W1: no location.dat in this folder" "${alone[@]}" x.pdf --home "51.5N 0.12W" --to W1)
warned=$(cd away && "${alone[@]}" x.pdf --home "51.5N 0.12W" --date 2026-12-22 2>&1) ||
  fail "--home without HOMEQTH.DAT: $warned"
[ "$warned" = "talvoren-map: no location.dat in this folder (folders tried: $(cd away && pwd -P)); the map shows no prefixes" ] ||
  fail "the map without location.dat said: $warned"
grep -qF IO91wm <<<"$(pdftotext away/x.pdf -)" || fail "--home not the centre"
(cd away && "$map" y.pdf --home CN87uo --date 2026-12-22 2>/dev/null) || fail "--home with a locator"
grep -qF "47.60° N 122.29° W" <<<"$(pdftotext -layout away/y.pdf -)" ||
  fail "--home CN87uo is not at its centre"
rm away/y.pdf
[ "$(ls | sort)" = "$(printf '%s\n' $before locked away | sort)" ] || fail "files left: $(ls)"
cmp HOMEQTH.DAT <(python3 -c "
import struct,sys
def text(s, n): return s.encode() + b'\0' * (n - len(s))
sys.stdout.buffer.write(text('W7XYZ', 7) + text('Seattle', 19) + text('WA', 3) + text('USA', 13) + struct.pack('<dd', 47.6, 122.33))") ||
  fail "HOMEQTH.DAT was changed"
cmp location.dat "$source/data/location.dat" || fail "location.dat was changed"
echo "wall map checked: PDF, SVG and PNG, texts, sizes, same bytes, errors"
