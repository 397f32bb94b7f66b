# Sourced by the wall map's scripts: the current folder as a user's, with the shipped
# location.dat and cty.dat and a Seattle home station, and fail().
seattle_folder() {  # SOURCE_DIR
  cp "$1/data/location.dat" "$1/data/sources/cty.dat" .
  python3 - <<'PY'
import struct
def text(s, n): return s.encode() + b"\0" * (n - len(s))
record = text("W7XYZ", 7) + text("Seattle", 19) + text("WA", 3) + text("USA", 13)
open("HOMEQTH.DAT", "wb").write(record + struct.pack("<dd", 47.6, 122.33))
PY
}
fail() { echo "FAIL: $*"; exit 1; }
