#!/usr/bin/env python3
"""talvoren-map --list run as a user would, in a scratch folder with the shipped data and a
home station at whole minutes: its CSV against GeographicLib's GeodSolve on the program's
sphere, every DXCC entity of cty.dat once, the two orders, the text beside the CSV, the PDF's
pages and words (poppler), the SVG and PNG, and the errors.

Usage: heading_list_test.py TALVOREN_MAP SOURCE_DIR
"""
import collections
import csv
import io
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

MAP = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None
SOURCE = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None

# The program's sphere, 69.048 statute miles to the degree: radius 6,366,820.72 m.
GEODSOLVE = ["GeodSolve", "-i", "-e", "6366820.72", "0", "-p", "6"]
M_PER_MI = 1609.344
BEARING_TOLERANCE_DEG = 0.05
DISTANCE_TOLERANCE = 1  # km or mi, after rounding

# 47 36 N 122 20 W: the home station at whole minutes, West positive as the record holds it.
HOME = (47.6, 122 + 20 / 60)
HEADER = ["prefix", "name", "continent", "cq_zone", "sp_deg", "lp_deg", "km", "mi",
          "utc_offset", "latitude", "longitude", "record"]


def station(call, city, state, country, lat, lon_west):
    return struct.pack("<7s19s3s13sdd", call.encode(), city.encode(), state.encode(),
                       country.encode(), lat, lon_west)


def whole_minutes(degrees):
    """A record's degrees as the map takes them: the nearest minute, a half away from zero."""
    return math.copysign(math.floor(abs(degrees) * 60 + 0.5), degrees) / 60


def read_records(path):
    """location.dat's records: {callsign: (latitude N, longitude E) in whole minutes}."""
    with open(path, "rb") as f:
        data = f.read()
    records = {}
    for k in range(0, len(data) - 57, 58):
        call, _, _, _, lat, lon_west = struct.unpack("<7s19s3s13sdd", data[k:k + 58])
        call = call.split(b"\0")[0].decode("latin-1")
        records.setdefault(call, (whole_minutes(lat), whole_minutes(-lon_west)))
    return records


def read_entities(path):
    """cty.dat's entity lines: (primary as written, name, continent, CQ zone, UTC offset East
    positive, latitude N, longitude E, WAE-only)."""
    entities = []
    with open(path, encoding="latin-1") as f:
        lines = f.readlines()
    for line in lines:
        if line[:1] in (" ", "\t", "") or ":" not in line:
            continue
        f = [part.strip() for part in line.split(":")]
        primary = f[7]
        entities.append((primary.lstrip("*"), f[0], f[3], int(f[1]), -float(f[6]),
                         float(f[4]), -float(f[5]), primary.startswith("*")))
    return entities


def geodsolve(pairs):
    """(azimuth at home, metres) for each ((lat1, lon1), (lat2, lon2)), East positive."""
    text = "".join(f"{a[0]!r} {a[1]!r} {b[0]!r} {b[1]!r}\n" for a, b in pairs)
    out = subprocess.run(GEODSOLVE, input=text, capture_output=True, text=True, check=True)
    return [(float(v[0]) % 360.0, float(v[2])) for v in (line.split() for line in out.stdout.splitlines())]


def angle_apart(a, b):
    d = abs(a - b) % 360.0
    return min(d, 360.0 - d)


def utc_text(hours):
    return "0" if hours == 0 else f"{hours:+g}"


class HeadingList(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="talvoren-headings-")
        shutil.copy(os.path.join(SOURCE, "data", "location.dat"), self.dir)
        shutil.copy(os.path.join(SOURCE, "data", "sources", "cty.dat"), self.dir)
        with open(os.path.join(self.dir, "HOMEQTH.DAT"), "wb") as f:
            f.write(station("W7XYZ", "Seattle", "WA", "USA", *HOME))
        self.entities = read_entities(os.path.join(self.dir, "cty.dat"))
        self.dxcc = [e for e in self.entities if not e[7]]

    def tearDown(self):
        shutil.rmtree(self.dir)

    def run_map(self, *args, folder=None):
        # The folder's files alone: no ~/TALVOREN and no shipped copy stands in for them.
        env = dict(os.environ, HOME=os.path.join(self.dir, "nobody"), TALVOREN_SHIPPED_DATA="off")
        return subprocess.run([MAP, *args, "--date", "2026-12-22"], cwd=folder or self.dir,
                              env=env, capture_output=True, text=True, timeout=60)

    def made(self, output, *args, folder=None):
        run = self.run_map(output, "--list", *args, folder=folder)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(folder or self.dir, output), "rb") as f:
            return f.read()

    def csv_rows(self, *args, folder=None):
        text = self.made("headings.csv", *args, folder=folder).decode()
        rows = list(csv.reader(io.StringIO(text)))
        self.assertEqual(rows[0], HEADER)
        return [dict(zip(HEADER, row)) for row in rows[1:]]

    def check_against_geodsolve(self, rows, records):
        """Each row aims at the record of its prefix in whole minutes, else at cty.dat's
        point; its numbers are GeodSolve's for that point."""
        by_prefix = {e[0]: e for e in self.dxcc}
        points = []
        for row in rows:
            entity = by_prefix[row["prefix"]]
            if row["record"]:
                self.assertIn(row["record"], records)
                point = records[row["record"]]
            else:
                point = (entity[5], entity[6])
            self.assertAlmostEqual(float(row["latitude"]), point[0], delta=5e-5, msg=row)
            self.assertAlmostEqual(float(row["longitude"]), point[1], delta=5e-5, msg=row)
            self.assertEqual((row["name"], row["continent"], int(row["cq_zone"]), row["utc_offset"]),
                             (entity[1], entity[2], entity[3], utc_text(entity[4])))
            points.append(point)
        home = (HOME[0], -HOME[1])
        for row, (azimuth, metres) in zip(rows, geodsolve([(home, p) for p in points])):
            with self.subTest(prefix=row["prefix"]):
                self.assertLessEqual(angle_apart(float(row["sp_deg"]), azimuth),
                                     BEARING_TOLERANCE_DEG)
                self.assertLessEqual(angle_apart(float(row["lp_deg"]), azimuth + 180.0),
                                     BEARING_TOLERANCE_DEG)
                self.assertLessEqual(abs(int(row["km"]) - round(metres / 1000)), DISTANCE_TOLERANCE)
                self.assertLessEqual(abs(int(row["mi"]) - round(metres / M_PER_MI)),
                                     DISTANCE_TOLERANCE)

    def test_csv_agrees_with_geodsolve_every_entity_once(self):
        rows = self.csv_rows()
        counts = collections.Counter(row["prefix"] for row in rows)
        self.assertEqual(counts, collections.Counter(e[0] for e in self.dxcc))
        self.assertEqual(set(counts.values()), {1})
        self.assertEqual(len(rows), 340)  # the 2023-05-02 file: 346 entities, 6 of them WAE-only
        prefixes = [row["prefix"] for row in rows]
        self.assertEqual(prefixes, sorted(prefixes, key=str.upper))
        records = read_records(os.path.join(self.dir, "location.dat"))
        # The shipped database holds every entity by its primary prefix.
        self.assertEqual([r["prefix"] for r in rows if r["record"].upper() != r["prefix"].upper()], [])
        self.check_against_geodsolve(rows, records)

    def test_records_of_other_entities_are_passed_over_and_marked(self):
        # location.dat without its K and JA records: JA finds JA0, Japan's; K finds KG4,
        # Guantanamo Bay's, and so is aimed at cty.dat's point of the USA.
        with open(os.path.join(self.dir, "location.dat"), "rb") as f:
            data = f.read()
        kept = [data[k:k + 58] for k in range(0, len(data), 58)
                if data[k:k + 7].split(b"\0")[0] not in (b"K", b"JA")]
        with open(os.path.join(self.dir, "location.dat"), "wb") as f:
            f.write(b"".join(kept))
        rows = self.csv_rows()
        row = {r["prefix"]: r for r in rows}
        self.assertEqual(row["JA"]["record"], "JA0")
        self.assertEqual(row["K"]["record"], "")
        self.assertEqual([r["prefix"] for r in rows if not r["record"]], ["K"])
        self.check_against_geodsolve(rows, read_records(os.path.join(self.dir, "location.dat")))
        text = self.made("headings.txt").decode()
        self.assertRegex(text, r"\nK\*\s+United States of America\s+NA\s+5\s")
        self.assertIn("\n\n* aimed at the position of cty.dat: no record of location.dat stands "
                      "for the entity\n", text)

    def test_by_bearing_ties_go_by_prefix(self):
        rows = self.csv_rows("--by", "bearing")
        self.assertEqual(sorted(rows, key=lambda r: r["prefix"]),
                         sorted(self.csv_rows(), key=lambda r: r["prefix"]))
        keys = [(round(float(r["sp_deg"]) * 10), r["prefix"].upper()) for r in rows]
        self.assertEqual(keys, sorted(keys))
        # Two entities at one point, the later prefix first in the file, no location.dat.
        folder = os.path.join(self.dir, "tie")
        os.mkdir(folder)
        shutil.copy(os.path.join(self.dir, "HOMEQTH.DAT"), folder)
        with open(os.path.join(folder, "cty.dat"), "w") as f:
            f.write("Zulu Reef:  32:  56:  OC:  -22.00:  -175.00:  -12.0:  ZZ:\n    ZZ;\n"
                    "Alpha Reef: 32:  56:  OC:  -22.00:  -175.00:  -12.0:  AA:\n    AA;\n"
                    "Midway:     31:  61:  OC:   28.20:   177.37:   11.0:  KH4:\n    KH4;\n")
        run = self.run_map("tie.csv", "--list", "--by", "bearing", folder=folder)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr, "talvoren-map: no location.dat in this folder (folders "
                                     "tried: " + os.path.realpath(folder) + "); the list aims "
                                     "at cty.dat's points\n")
        with open(os.path.join(folder, "tie.csv")) as f:
            tie = list(csv.reader(f))
        self.assertEqual([r[0] for r in tie[1:]], ["AA", "ZZ", "KH4"])  # GeodSolve: 235.46, 235.46, 265.70
        self.assertEqual(tie[1][4], tie[2][4])

    def test_text_holds_the_csvs_rows(self):
        rows = self.csv_rows()
        text = self.made("headings.txt").decode()
        head, table = text.split("\n\n")[:2]
        self.assertEqual(head, "Beam headings from W7XYZ, Seattle, WA, USA\n"
                               "Locator CN87uo   47.60N 122.33W   2026-12-22\n"
                               "340 DXCC entities of cty.dat, by prefix; bearings in degrees "
                               "from true North")
        lines = table.splitlines()
        self.assertEqual(lines[0].split(), ["Prefix", "Entity", "Cont", "CQ", "SP", "LP", "km",
                                            "mi", "UTC"])
        self.assertEqual(len(lines) - 1, len(rows))
        for line, row in zip(lines[1:], rows):
            words = line.split()
            self.assertEqual(words[0], row["prefix"])
            self.assertEqual(" ".join(words[1:-7]), row["name"])
            self.assertEqual(words[-7:], [row[k] for k in ("continent", "cq_zone", "sp_deg",
                                                           "lp_deg", "km", "mi", "utc_offset")])
        self.assertTrue(text.endswith("\nWAE-only entities of cty.dat left out: *4U1V *GM/s *IG9 "
                                      "*IT9 *JW/b *TA1\n"), text[-200:])

    def test_pdf_pages_and_words(self):
        rows = self.csv_rows()
        self.made("headings.pdf", "--paper", "a4")
        info = subprocess.run(["pdfinfo", "headings.pdf"], cwd=self.dir, capture_output=True,
                              text=True, check=True).stdout
        # 340 rows, two columns to a page. By hand, with one note at the foot (rows of 1.33
        # hundredths of the width, heading_list_test.cpp has the sums for two): on A4 rows of
        # 2.793 mm from 41.5 or 10 mm down to 280.175 mm: 85 and 96 rows to a column, one of
        # them the header, so 168 + 190 entities on two pages.
        self.assertRegex(info, r"(?m)^Pages: +2$")
        self.assertRegex(info, r"(?m)^Page size: +595.276 x 841.89 pts \(A4\)$")
        self.assertRegex(info, r"(?m)^Title: +Beam headings for W7XYZ$")
        text = subprocess.run(["pdftotext", "-layout", "headings.pdf", "-"], cwd=self.dir,
                              capture_output=True, text=True, check=True).stdout
        flat = " ".join(text.split())
        for want in ("W7XYZ", "Beam headings", "Seattle, WA, USA", "Locator CN87uo",
                     "47.60° N 122.33° W",
                     "340 DXCC entities of cty.dat, by prefix; bearings from true North 2026-12-22",
                     "Prefix Entity Cont CQ SP° LP° km mi UTC", "Page 1 of 2", "Page 2 of 2",
                     "WAE-only entities of cty.dat left out: *4U1V *GM/s *IG9 *IT9 *JW/b *TA1"):
            self.assertIn(want, flat)
        self.assertNotIn("* aimed at", flat)
        for row in rows:
            numbers = " ".join(row[k] for k in ("continent", "cq_zone", "sp_deg", "lp_deg", "km",
                                                "mi", "utc_offset"))
            self.assertRegex(flat, re.escape(row["prefix"]) + r" [^°]*? " + re.escape(numbers),
                             row["prefix"])
        # Letter is shorter: rows of 2.8715 mm from 42.385 or 10 mm down to 262.38 mm, 76 and 87
        # to a column with the header, 150 + 172 entities on two pages, so three.
        self.made("letter.pdf", "--paper", "letter")
        info = subprocess.run(["pdfinfo", "letter.pdf"], cwd=self.dir, capture_output=True,
                              text=True, check=True).stdout
        self.assertRegex(info, r"(?m)^Pages: +3$")
        with open(os.path.join(self.dir, "headings.pdf"), "rb") as f:
            self.assertEqual(self.made("again.pdf", "--paper", "a4"), f.read())

    def test_svg_and_png_hold_the_pages_one_under_another(self):
        svg = self.made("headings.svg", "--paper", "a4")
        subprocess.run(["xmllint", "--noout", "headings.svg"], cwd=self.dir, check=True)
        # Two A4 pages of 841.89 points, one under the other.
        self.assertRegex(svg[:400].decode(), r'height="1683.7795\d*pt"')
        self.made("headings.png", "--paper", "a4")
        size = subprocess.run(["identify", "-format", "%w x %h", "headings.png"], cwd=self.dir,
                              capture_output=True, text=True, check=True).stdout
        self.assertEqual(size, "1240 x 3508")  # two A4 pages at 150 pixels to the inch

    def test_errors(self):
        cases = [
            # (remove cty.dat, replace it with, arguments, status, message)
            (True, None, ["h.pdf", "--list"], 1,
             "talvoren-map: --list needs cty.dat, and there is none in this folder"),
            (False, "Japan: 25: 45: AS: 36.40\n", ["h.csv", "--list"], 1,
             "talvoren-map: --list needs cty.dat, which is damaged (line 1: "),
            (False, None, ["h.pdf", "--by", "bearing"], 2, "--by is for --list only"),
            (False, None, ["h.txt"], 2, "(.txt and .csv are for --list)"),
            (False, None, ["h.pdf", "--list", "--to", "JA"], 2,
             "--to, --grid, --borders and -u are for the map, not for --list"),
            (False, None, ["h.png", "--list", "--size", "20000"], 2,
             "--size 20000 makes the list 56572 pixels tall, past the 32767 a PNG can have"),  # 2 x 28286
        ]
        for remove, damaged, args, status, message in cases:
            with self.subTest(args=args):
                cty = os.path.join(self.dir, "cty.dat")
                shutil.copy(os.path.join(SOURCE, "data", "sources", "cty.dat"), cty)
                if remove:
                    os.remove(cty)
                if damaged:
                    with open(cty, "w") as f:
                        f.write(damaged)
                before = sorted(os.listdir(self.dir))
                run = self.run_map(*args)
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertIn(message, run.stderr)
                self.assertEqual(len(run.stderr.splitlines()), 1, run.stderr)
                self.assertEqual(sorted(os.listdir(self.dir)), before)


if __name__ == "__main__":
    for tool in ("GeodSolve", "pdfinfo", "pdftotext", "xmllint", "identify"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed")
            sys.exit(77)
    unittest.main(argv=sys.argv[:1], verbosity=2)
