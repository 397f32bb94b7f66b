#!/usr/bin/env bash
# cty_file_test.sh TALVOREN_QRB TALVOREN_MAP SOURCE_DIR: the country file as talvoren-qrb and
# talvoren-map read it in a folder with the shipped data, from Seattle: full callsigns
# show their entity's right record, and a FIFO or an oversized file by the name cty.dat is
# refused at once as damaged (each run bounded in time, so a wait fails instead of hanging).
set -euo pipefail
qrb=$1 map=$2 source=$3
command -v python3 >/dev/null || { echo "missing python3"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# This folder's files alone: no ~/TALVOREN and no shipped copy stands in for them.
export HOME="$work/nobody" TALVOREN_SHIPPED_DATA=off
cp "$source/data/location.dat" "$source/data/sources/cty.dat" .
fail() { echo "FAIL: $*"; exit 1; }
bounded() { timeout 60 "$@"; }
seattle="47.6N 122.33W"

# Each call and the shipped record talvoren-qrb names for it.
out=$(bounded "$qrb" --home "$seattle" KH7XYZ UA0ABC KH6ABC/2 VE2/W5GED KG4ABC K4ABC)
for want in "KH7XYZ = KH6," "UA0ABC = UA0A," "KH6ABC/2 = W2," "VE2/W5GED = VE2," \
            "KG4ABC = W4," "K4ABC = W4,"; do
  grep -qF -- "$want" <<<"$out" || fail "talvoren-qrb does not say \"$want\": $out"
done

# A damaged cty.dat is only read, and warned about, by a run with a target that may need it.
mv cty.dat good-cty.dat
printf 'Testland: 05: 08: NA: 37.60: 91.87\n' >cty.dat
for targets in "51.5N 0.12W" "-33.87,151.21|FN31pr" "JA1ABC|JA" "JA|51.5N 0.12W"; do
  IFS='|' read -r -a words <<<"$targets"
  bounded "$qrb" --home "$seattle" "${words[@]}" >out.txt 2>err.txt || true
  [ -s out.txt ] || fail "talvoren-qrb answered nothing for $targets: $(cat err.txt)"
  case $targets in
    *[A-Z][A-Z]*) grep -qF "cty.dat is damaged (line" err.txt ||
                    fail "talvoren-qrb does not call cty.dat damaged for $targets: $(cat err.txt)" ;;
    *) [ ! -s err.txt ] || fail "talvoren-qrb read cty.dat for $targets: $(cat err.txt)" ;;
  esac
done
bounded "$qrb" --home JA "51.5N 0.12W" >out.txt 2>err.txt || true
grep -qF "cty.dat is damaged (line" err.txt ||
  fail "talvoren-qrb does not call cty.dat damaged for a callsign home: $(cat err.txt)"
mv good-cty.dat cty.dat

# A FIFO with no writer: nothing waits on it, and it counts as a damaged cty.dat.
rm cty.dat
mkfifo cty.dat
status=0
bounded "$qrb" --home "$seattle" JA JA1ABC >out.txt 2>err.txt || status=$?
[ "$status" = 1 ] || fail "talvoren-qrb with a FIFO cty.dat: status $status (124: it waited)"
grep -qF "JA = JA, Tokyo" out.txt || fail "talvoren-qrb lost the record target: $(cat out.txt)"
grep -qF "cty.dat is damaged (line 1: not a regular file)" err.txt ||
  fail "talvoren-qrb does not call the FIFO damaged: $(cat err.txt)"
status=0
bounded "$map" shack.png --home "$seattle" --to JA --date 2026-12-22 2>err.txt || status=$?
[ "$status" = 0 ] || fail "talvoren-map with a FIFO cty.dat: status $status (124: it waited)"
[ -s shack.png ] || fail "talvoren-map wrote no map"
grep -qF "cty.dat cannot be used (not a regular file)" err.txt ||
  fail "talvoren-map does not refuse the FIFO: $(cat err.txt)"

# Far larger than any country file: damaged, not parsed.
rm cty.dat
python3 - "$source/data/sources/cty.dat" <<'PY'
import sys
text = open(sys.argv[1], "rb").read()
open("cty.dat", "wb").write(text + b"\n" * (4 * 1024 * 1024 + 1 - len(text)))
PY
bounded "$qrb" --home "$seattle" JA >/dev/null 2>err.txt || fail "talvoren-qrb failed with an oversized cty.dat"
grep -qF "cty.dat is damaged (line 1: far larger than a country file)" err.txt ||
  fail "talvoren-qrb does not call the oversized file damaged: $(cat err.txt)"
echo PASS
