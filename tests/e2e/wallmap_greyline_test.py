#!/usr/bin/env python3
"""wallmap_greyline_test.py TALVOREN_MAP SOURCE_DIR: --greyline's night on the wall map, read
back from its PNG by the map's colours. The sun's place comes from the US Naval Observatory's
approximate solar coordinates (Astronomical Almanac, good to 0.01 degree), the map's projection
from the azimuthal equidistant formulas on the sphere, both here in Python."""
import math
import os
import shutil
import subprocess
import sys
import tempfile

MAP, SOURCE = sys.argv[1], sys.argv[2]
if shutil.which("convert") is None:
    print("missing convert")
    sys.exit(77)
MOMENT = "2027-06-21T12:00Z"
UNIX = 1813579200  # date -u -d 2027-06-21T12:00Z +%s
HOMES = [("Seattle", "CN87", 47.5, -123.0), ("Sydney", "QF56", -33.5, 151.0),
         ("McMurdo", "RB32", -77.5, 167.0)]  # the locators' centres

# The map's inks at 0-255: day land and sea, and each under the night shade.
DAY = {"sea": (204, 227, 245), "land": (242, 232, 204)}
NIGHT_INK, NIGHT_ALPHA = (0.05 * 255, 0.08 * 255, 0.30 * 255), 0.32
NIGHT = {k: tuple(c * (1 - NIGHT_ALPHA) + n * NIGHT_ALPHA for c, n in zip(v, NIGHT_INK))
         for k, v in DAY.items()}
failures = []


def subsolar():
    d = UNIX / 86400.0 + 2440587.5 - 2451545.0
    g = math.radians((357.529 + 0.98560028 * d) % 360)
    q = (280.459 + 0.98564736 * d) % 360
    lam = math.radians(q + 1.915 * math.sin(g) + 0.020 * math.sin(2 * g))
    eps = math.radians(23.439 - 0.00000036 * d)
    ra = math.degrees(math.atan2(math.cos(eps) * math.sin(lam), math.cos(lam))) / 15.0
    dec = math.degrees(math.asin(math.sin(eps) * math.sin(lam)))
    gmst = (18.697374558 + 24.06570982441908 * d) % 24
    lon = ((ra - gmst) * 15.0 + 540) % 360 - 180
    return dec, lon


def polar(home, p):
    """Central angle (radians) and bearing of p seen from home, both (lat, lon) degrees."""
    f1, l1, f2, l2 = map(math.radians, (*home, *p))
    c = math.acos(max(-1.0, min(1.0, math.sin(f1) * math.sin(f2) +
                                math.cos(f1) * math.cos(f2) * math.cos(l2 - l1))))
    b = math.atan2(math.sin(l2 - l1) * math.cos(f2),
                   math.cos(f1) * math.sin(f2) - math.sin(f1) * math.cos(f2) * math.cos(l2 - l1))
    return c, b


def destination(p, angle_deg, bearing_deg):
    f1, l1 = map(math.radians, p)
    c, b = math.radians(angle_deg), math.radians(bearing_deg)
    f2 = math.asin(math.sin(f1) * math.cos(c) + math.cos(f1) * math.sin(c) * math.cos(b))
    l2 = l1 + math.atan2(math.sin(b) * math.sin(c) * math.cos(f1),
                         math.cos(c) - math.sin(f1) * math.sin(f2))
    return math.degrees(f2), (math.degrees(l2) + 540) % 360 - 180


def kind(rgb):
    best, name = 8.0, None
    for label, table in (("day", DAY), ("night", NIGHT)):
        for ink in table.values():
            d = math.dist(rgb, ink)
            if d < best:
                best, name = d, label
    return name


class Png:
    def __init__(self, path):
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                              capture_output=True, text=True).stdout.split()
        self.w, self.h = int(size[0]), int(size[1])
        self.raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                                  capture_output=True).stdout

    def at(self, x, y):
        k = 3 * (y * self.w + x)
        return tuple(self.raw[k:k + 3])

    def near(self, x, y):
        """The class most pixels of land or sea hold within 4 pixels, by day or night."""
        votes = {"day": 0, "night": 0}
        for dx in range(-4, 5):
            for dy in range(-4, 5):
                if 0 <= x + dx < self.w and 0 <= y + dy < self.h:
                    k = kind(self.at(x + dx, y + dy))
                    if k:
                        votes[k] += 1
        if votes["day"] == votes["night"]:
            return None
        return max(votes, key=votes.get)


def chord(png, y):
    """The middle and half length of the disc's chord on a row: its outermost land or sea."""
    row = [x for x in range(png.w) if kind(png.at(x, y))]
    return (row[0] + row[-1] + 1) / 2, (row[-1] - row[0] + 1) / 2


def disc(png):
    """The map disc's centre, the middle of the home station's red mark, and its radius, half
    the chord through it."""
    red = [(x, y) for y in range(png.h // 2) for x in range(png.w // 3, 2 * png.w // 3)
           if math.dist(png.at(x, y), (217, 13, 13)) < 30]
    cy = (min(y for _, y in red) + max(y for _, y in red) + 1) / 2
    cx, half = chord(png, int(cy))
    return cx, cy, half


work = tempfile.mkdtemp()
try:
    for name in ("location.dat",):
        shutil.copy(os.path.join(SOURCE, "data", name), work)
    shutil.copy(os.path.join(SOURCE, "data", "sources", "cty.dat"), work)
    sun = subsolar()
    anti = (-sun[0], (sun[1] + 360) % 360 - 180)
    for city, locator, lat, lon in HOMES:
        out = os.path.join(work, city + ".png")
        subprocess.run([MAP, out, "--paper", "a3", "--grid", "--greyline", MOMENT,
                        "--home", locator, "--date", "2027-06-21"], check=True, cwd=work)
        png = Png(out)
        cx, cy, radius = disc(png)
        if abs(cx - png.w / 2) > 3 or radius < 0.3 * png.w:
            failures.append(f"{city}: no map disc found ({cx}, {cy}, {radius})")
            continue

        def pixel(p):
            c, b = polar((lat, lon), p)
            r = c / math.pi * radius
            return c, int(cx + r * math.sin(b)), int(cy - r * math.cos(b))

        def check(p, want, why):
            c, x, y = pixel(p)
            if c > math.radians(172):
                return None  # squeezed against the rim
            got = png.near(x, y)
            if got is None:
                return False
            if got != want:
                failures.append(f"{city}: {why} {p} at ({x}, {y}) is {got}, not {want}")
            return True

        check(sun, "day", "the subsolar point")
        check(anti, "night", "its antipode")
        for bearing in range(0, 360, 30):
            check(destination(sun, 89.0, bearing), "day", "89 degrees from the sun")
            check(destination(sun, 92.0, bearing), "night", "92 degrees from the sun")
        seen = unread = 0
        for glat in range(-85, 90, 10):
            for glon in range(-175, 180, 10):
                c, _ = polar(sun, (glat, glon))
                a = math.degrees(c)
                if 89.0 < a < 92.5:
                    continue  # the band of the lines
                got = check((glat, glon), "day" if a <= 89.0 else "night", "grid point")
                if got is not None:
                    seen += 1
                    unread += got is False
        if seen < 400 or unread > 0.1 * seen:
            failures.append(f"{city}: {unread} of {seen} sample points not land or sea")
    # Without a moment, SOURCE_DATE_EPOCH's: the same file as the moment given.
    runs = []
    for moment, epoch in (([MOMENT], "0"), ([], str(UNIX))):
        out = os.path.join(work, "epoch.png")
        subprocess.run([MAP, out, "--size", "400", "--home", "CN87", "--greyline", *moment,
                        "--date", "2027-06-21"],
                       check=True, cwd=work, env={**os.environ, "SOURCE_DATE_EPOCH": epoch})
        runs.append(open(out, "rb").read())
    if runs[0] != runs[1]:
        failures.append("--greyline without a moment does not take SOURCE_DATE_EPOCH's")
finally:
    shutil.rmtree(work)

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
