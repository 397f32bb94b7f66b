#!/usr/bin/env python3
"""Writes data/location.dat (or the path given as its argument): a few well-known places, keyed by their amateur-radio
prefix, so that a fresh installation has something to search.

Each record is the program's 58-byte layout: callsign[7], city[19], state[3],
country[13], then latitude and longitude as little-endian doubles (degrees, North and
West positive). Records are written in callsign order.
"""
import pathlib
import struct
import sys

# callsign, city, state, country, latitude (N+), longitude (W+)
PLACES = [
    ("G", "London", "", "England", 51.51, 0.13),
    ("JA", "Tokyo", "", "Japan", 35.68, -139.69),
    ("PY", "Brasilia", "", "Brazil", -15.79, 47.88),
    ("UA", "Moscow", "", "Russia", 55.75, -37.62),
    ("VK", "Sydney", "", "Australia", -33.87, -151.21),
    ("W1AW", "Newington", "CT", "USA", 41.71, 72.73),
    ("ZS", "Pretoria", "", "South Africa", -25.75, -28.19),
]


def field(text, size):
    data = text.encode("ascii")
    if len(data) >= size:
        sys.exit(f"{text!r} does not fit a field of {size} bytes")
    return data + b"\0" * (size - len(data))


def record(call, city, state, country, lat, lon):
    return (field(call, 7) + field(city, 19) + field(state, 3) + field(country, 13)
            + struct.pack("<dd", lat, lon))


def main():
    default = pathlib.Path(__file__).resolve().parent.parent / "data" / "location.dat"
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    places = sorted(PLACES, key=lambda p: p[0].upper().encode("ascii"))
    out.write_bytes(b"".join(record(*p) for p in places))
    print(f"wrote {out} with {len(places)} records")


if __name__ == "__main__":
    main()
