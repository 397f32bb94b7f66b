#!/usr/bin/env python3
"""Writes data/wallmap.dat, the land and the country borders the wall map (talvoren-map) is
drawn from.

Usage: make_wallmap.py [LAND.json COUNTRIES.json] [OUTPUT.dat]

LAND and COUNTRIES default to the Natural Earth 1:50m TopoJSON files kept in data/sources/
(land-50m.json and countries-50m.json of the npm package world-atlas 2.0.2), OUTPUT to
data/wallmap.dat. The same sources always give the same bytes.

wallmap.dat holds two sections, each a little-endian uint32 count of lines, then for each
line a uint32 point count and that many points, each int32 latitude and int32 longitude in
millionths of a degree, North and East positive:

1. The land rings as published, every one closed (its last point equals its first), in the
   ring format of tests/data/land_rings.dat. Rings run with the land on their right; edges
   take the short way in longitude. The source cuts some rings along the 180th meridian and
   keeps a tiny ring round the South Pole; the program knows those edges and draws no coast
   along them.
2. The country borders: every arc of the countries object that two countries share, as an
   open polyline. Coasts (arcs of one country only) are left to the land rings.
"""

import json
import pathlib
import sys

import make_worldmap

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_LAND = ROOT / "data" / "sources" / "land-50m.json"
DEFAULT_COUNTRIES = ROOT / "data" / "sources" / "countries-50m.json"
DEFAULT_OUTPUT = ROOT / "data" / "wallmap.dat"


def arc_users(geometries):
    """For every arc index, the set of geometries that use it (either way round)."""
    users = {}

    def walk(arcs, owner):
        if isinstance(arcs, int):
            users.setdefault(arcs if arcs >= 0 else ~arcs, set()).add(owner)
        else:
            for item in arcs:
                walk(item, owner)

    for owner, geometry in enumerate(geometries):
        if "arcs" in geometry:
            walk(geometry["arcs"], owner)
    return users


def borders(topology):
    arcs = make_worldmap.decode_arcs(topology)
    users = arc_users(topology["objects"]["countries"]["geometries"])
    return [arcs[index] for index in sorted(users) if len(users[index]) > 1]


def load(path):
    try:
        return json.loads(path.read_text(encoding="utf-8"))
    except (OSError, UnicodeDecodeError, ValueError) as error:
        sys.exit(f"{path}: not a readable TopoJSON file ({error!r})")


def main():
    args = sys.argv[1:]
    if len(args) not in (0, 1, 2, 3):
        sys.exit(__doc__)
    land_path, countries_path = DEFAULT_LAND, DEFAULT_COUNTRIES
    output = DEFAULT_OUTPUT
    if len(args) >= 2:
        land_path, countries_path = pathlib.Path(args[0]), pathlib.Path(args[1])
    if len(args) in (1, 3):
        output = pathlib.Path(args[-1])
    try:
        rings = [ring for ring, _ in make_worldmap.land_rings(load(land_path))]
        lines = borders(load(countries_path))
    except (KeyError, IndexError, TypeError) as error:
        sys.exit(f"not the expected TopoJSON objects ({error!r})")
    output.write_bytes(make_worldmap.rings_bytes(rings) + make_worldmap.rings_bytes(lines))
    print(f"wrote {output}: {len(rings)} land rings, {sum(len(r) for r in rings)} points; "
          f"{len(lines)} borders, {sum(len(b) for b in lines)} points")


if __name__ == "__main__":
    main()
