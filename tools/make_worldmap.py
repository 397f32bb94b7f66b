#!/usr/bin/env python3
"""Writes data/worldmap.dat, the world outline the map is drawn from, and the land rings
that the map test checks the drawn map against.

Usage: make_worldmap.py [SOURCE.json] [OUTPUT.dat] [RINGS.dat]

SOURCE defaults to the Natural Earth 1:50m land TopoJSON kept in data/sources/, OUTPUT to
data/worldmap.dat. RINGS defaults to tests/data/land_rings.dat when OUTPUT is not given,
and otherwise to land_rings.dat beside OUTPUT, so that a rerun into a scratch folder never
touches the committed files. The same source always gives the same bytes.

worldmap.dat: 6-byte records, three little-endian int16: pen code, latitude in minutes
(North positive), longitude in minutes (East positive). Code 6 starts a polyline, code 2
continues it. Degrees are turned into whole minutes, rounded to the nearest, halves away
from zero.

Natural Earth cuts some islands at the 180th meridian (those of Fiji) and closes Antarctica
with a ring round the South Pole. Those cut edges are not coast: an edge whose two ends
both lie on the 180th meridian (at -180 or +180 degrees), or both within a minute of the
pole, is left out, and the outline starts a new polyline after it. Repeated points (most of them from rounding to minutes)
draw nothing and are dropped; a polyline is kept as long as one point of it is left.
Islands under MIN_ISLAND_KM2 are left out (islands cut by the 180th meridian are kept, as
their pieces are not whole islands); lakes and seas inside the land always stay.

land_rings.dat: the land rings as published, cut edges included, so that every ring is
closed (its last point equals its first). A little-endian uint32 ring count, then for each
ring a uint32 point count and that many points, each int32 latitude and int32 longitude in
millionths of a degree, North and East positive.

The sea fill seeds of the map are checked against the rings: the script fails if one of
them lies on land.
"""

import json
import math
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_SOURCE = ROOT / "data" / "sources" / "land-50m.json"
DEFAULT_OUTPUT = ROOT / "data" / "worldmap.dat"
DEFAULT_RINGS = ROOT / "tests" / "data" / "land_rings.dat"

PEN_UP = 6
PEN_DOWN = 2
MERIDIAN = 180 * 60  # the 180th meridian, in minutes
POLE = -90 * 60 + 1  # an edge with both ends at or south of this (minutes) runs round the pole

# The sea fill seeds of the map, (latitude, longitude) in minutes, North and East positive.
SEAS = [
    ("North Atlantic", 1200, -2400),
    ("Hudson Bay", 3600, -5100),
    ("Caspian Sea, south", 2280, 3117),
    ("Caspian Sea, middle", 2550, 3020),
    ("Black Sea", 2620, 1860),
    ("Persian Gulf", 1620, 3064),
    ("Red Sea", 960, 2445),
    ("Mediterranean, Ionian Sea", 2100, 1100),
    ("Mediterranean, west basin", 2330, 360),
    ("Baltic Sea", 3360, 1080),
    ("Sea of Japan", 2400, 8100),
    ("Gulf of Mexico", 1440, -5520),
    ("Adriatic Sea", 2500, 1060),
]

EARTH_RADIUS_KM = 6371.0
EARTH_KM_PER_DEGREE = EARTH_RADIUS_KM * math.pi / 180
# Islands smaller than this are left out. They are a pixel or less on the map, and chains
# of them (the Kurils, the Lesser Antilles, the islands of the Luzon Strait, the Dahlak
# and Farasan islands) would draw walls of outline across seas that no fill seed reaches,
# or cut the Red Sea off from its seed.
MIN_ISLAND_KM2 = 1000


def round_half_away(value):
    return int(math.copysign(math.floor(abs(value) + 0.5), value))


def wrap(degrees):
    """Longitude brought into -180 to 180 degrees."""
    return (degrees + 180.0) % 360.0 - 180.0


def decode_arcs(topology):
    """The arcs in degrees: positions are delta-encoded in the quantized grid."""
    (sx, sy) = topology["transform"]["scale"]
    (tx, ty) = topology["transform"]["translate"]
    arcs = []
    for arc in topology["arcs"]:
        qx = qy = 0
        points = []
        for dx, dy in arc:
            qx += dx
            qy += dy
            points.append((qy * sy + ty, qx * sx + tx))  # (latitude, longitude)
        arcs.append(points)
    return arcs


def ring_points(arcs, indices):
    """One ring from its arc indices; a negative index ~i is arc i reversed. Consecutive arcs
    share their joining point, which is kept once."""
    points = []
    for index in indices:
        arc = arcs[index] if index >= 0 else arcs[~index][::-1]
        points.extend(arc if not points else arc[1:])
    return points


def land_rings(topology):
    """Every ring of the land, in the order of the file, with a flag for outside rings."""
    arcs = decode_arcs(topology)
    rings = []

    def add_polygon(polygon):
        # The first ring of a polygon is its outside, the others are lakes or seas in it.
        rings.extend((ring_points(arcs, ring), k == 0) for k, ring in enumerate(polygon))

    for geometry in topology["objects"]["land"]["geometries"]:
        if geometry["type"] == "Polygon":
            add_polygon(geometry["arcs"])
        elif geometry["type"] == "MultiPolygon":
            for polygon in geometry["arcs"]:
                add_polygon(polygon)
        else:
            sys.exit(f"unexpected geometry {geometry['type']} in the land object")
    return rings


def area_km2(ring):
    """Area enclosed by a ring on the sphere; longitudes go the short way round."""
    total = 0.0
    for (lat1, lon1), (lat2, lon2) in zip(ring, ring[1:]):
        total += math.radians(wrap(lon2 - lon1)) * (
            2 + math.sin(math.radians(lat1)) + math.sin(math.radians(lat2)))
    return abs(total) / 2 * EARTH_RADIUS_KM**2


def to_minutes(point):
    return (round_half_away(point[0] * 60), round_half_away(point[1] * 60))


def is_cut(p, q):
    # -180 and +180 are the same meridian, so an edge from one to the other runs along it.
    along_meridian = abs(p[1]) == MERIDIAN and abs(q[1]) == MERIDIAN
    along_pole = p[0] <= POLE and q[0] <= POLE
    return along_meridian or along_pole


def is_small_island(ring):
    on_meridian = any(abs(to_minutes(p)[1]) == MERIDIAN for p in ring)
    return not on_meridian and area_km2(ring) < MIN_ISLAND_KM2


def coast_polylines(ring, stats):
    """The coast of one ring in minutes, without its cut edges and repeated points."""
    points = [to_minutes(p) for p in ring]
    if not points:
        return []
    if len(points) > 1 and points[0] == points[-1]:
        points.pop()  # closing point; the ring is walked round below
    n = len(points)
    cuts = [is_cut(points[i], points[(i + 1) % n]) for i in range(n)]
    stats["cut edges"] += sum(cuts) if n > 1 else 0
    if n < 2 or not any(cuts):
        closed = points + points[:1]
        return [dedupe(closed, stats)]
    # Start right after a cut edge so that every polyline is a whole stretch of coast.
    start = (cuts.index(True) + 1) % n
    polylines = []
    current = []
    for k in range(n):
        i = (start + k) % n
        current.append(points[i])
        if cuts[i]:
            if len(current) > 1:
                polylines.append(current)
            else:
                stats["points on cut edges only"] += 1  # between two cut edges: no coast
            current = []
    return [dedupe(line, stats) for line in polylines]


def dedupe(line, stats):
    kept = [line[0]]
    for point in line[1:]:
        if point != kept[-1]:
            kept.append(point)
    stats["repeated points"] += len(line) - len(kept)
    return kept


def round_south_pole(ring):
    """Whether a ring goes once round the South Pole: its longitudes add up to a full turn."""
    turn = sum(wrap(lon2 - lon1) for (_, lon1), (_, lon2) in zip(ring, ring[1:]))
    return abs(turn) > 180


def inside(lat, lon, rings):
    """Even-odd test on the sphere. The ray runs from the point due south to the pole, and the
    edges crossing it are counted, each edge taking the short way in longitude, as some rings
    cross the 180th meridian. The pole itself lies inside every ring that goes round it
    (Antarctica's coast, and in this source a small ring close round the pole as well)."""
    crossings = sum(1 for ring in rings if round_south_pole(ring))
    for ring in rings:
        for (lat1, lon1), (lat2, lon2) in zip(ring, ring[1:]):
            west = wrap(lon1 - lon)
            east = west + wrap(lon2 - lon1)
            if (west < 0) != (east < 0):
                if lat1 + (lat2 - lat1) * west / (west - east) < lat:
                    crossings += 1
    return crossings % 2 == 1


def nearest_coast_km(lat, lon, rings):
    best = math.inf
    for ring in rings:
        for plat, plon in ring:
            dlon = math.radians(plon - lon)
            a, b = math.radians(lat), math.radians(plat)
            c = math.sin(a) * math.sin(b) + math.cos(a) * math.cos(b) * math.cos(dlon)
            best = min(best, math.degrees(math.acos(max(-1.0, min(1.0, c)))))
    return best * EARTH_KM_PER_DEGREE


def check_seeds(rings):
    on_land = []
    for name, lat_min, lon_min in SEAS:
        lat, lon = lat_min / 60, lon_min / 60
        land = inside(lat, lon, rings)
        coast = nearest_coast_km(lat, lon, rings)
        print(f"  seed {name:27} {lat:7.2f} {lon:8.2f}: {'LAND' if land else 'sea'}, "
              f"{coast:5.0f} km from the nearest coast point")
        if land:
            on_land.append(name)
    if on_land:
        sys.exit("sea seeds on land: " + ", ".join(on_land))


def outline_bytes(polylines):
    records = []
    for line in polylines:
        for k, (lat, lon) in enumerate(line):
            records.append(struct.pack("<hhh", PEN_UP if k == 0 else PEN_DOWN, lat, lon))
    return b"".join(records)


def rings_bytes(rings):
    parts = [struct.pack("<I", len(rings))]
    for ring in rings:
        parts.append(struct.pack("<I", len(ring)))
        for lat, lon in ring:
            parts.append(struct.pack("<ii", round_half_away(lat * 1e6), round_half_away(lon * 1e6)))
    return b"".join(parts)


def main():
    args = sys.argv[1:]
    if len(args) > 3:
        sys.exit(__doc__)
    source = pathlib.Path(args[0]) if len(args) > 0 else DEFAULT_SOURCE
    output = pathlib.Path(args[1]) if len(args) > 1 else DEFAULT_OUTPUT
    if len(args) > 2:
        rings_out = pathlib.Path(args[2])
    elif len(args) > 1:
        rings_out = output.parent / DEFAULT_RINGS.name
    else:
        rings_out = DEFAULT_RINGS

    try:
        flagged = land_rings(json.loads(source.read_text(encoding="utf-8")))
    except (OSError, UnicodeDecodeError, ValueError, KeyError, IndexError, TypeError) as error:
        sys.exit(f"{source}: not a readable TopoJSON land file ({error!r})")
    rings = [ring for ring, _ in flagged]
    drawn = [ring for ring, outside in flagged if not (outside and is_small_island(ring))]
    stats = {"cut edges": 0, "points on cut edges only": 0, "repeated points": 0}
    polylines = [line for ring in drawn for line in coast_polylines(ring, stats)]
    points = sum(len(line) for line in polylines)

    print(f"{source.name}: {len(rings)} rings, {sum(len(r) for r in rings)} points")
    print(f"  left out: {len(rings) - len(drawn)} islands under {MIN_ISLAND_KM2:g} km2, "
          f"{sum(len(r) for r in rings) - sum(len(r) for r in drawn)} points")
    print(f"  left out: {stats['cut edges']} cut edges along the 180th meridian or the pole, "
          f"{stats['points on cut edges only']} points between cut edges, "
          f"{stats['repeated points']} repeated points")
    check_seeds(rings)

    output.write_bytes(outline_bytes(polylines))
    rings_out.write_bytes(rings_bytes(rings))
    print(f"wrote {output}: {len(polylines)} polylines, {points} points, {points * 6} bytes")
    print(f"wrote {rings_out}")


if __name__ == "__main__":
    main()
