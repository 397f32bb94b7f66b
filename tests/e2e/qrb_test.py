#!/usr/bin/env python3
"""talvoren-qrb run as a script would run it, checked against PROJ's geod on the program's
sphere, with JSON parsed, exit statuses, messages and a folder it must leave untouched.

Usage: qrb_test.py TALVOREN_QRB SOURCE_DIR
"""
import datetime
import json
import math
import os
import pty
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

QRB = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None
SOURCE = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None

# The program's sphere: 69.048 statute miles to the degree.
KM_PER_MI = 1.609344
RADIUS_M = 69.048 * KM_PER_MI * 180 / math.pi * 1000
CIRCLE_KM = 360 * 69.048 * KM_PER_MI
GEOD = ["geod", f"+a={RADIUS_M!r}", f"+b={RADIUS_M!r}", "+units=km", "-f", "%.10f"]

BEARING_TOLERANCE_DEG = 0.01
DISTANCE_TOLERANCE_KM = 0.1


def record(call, city, state, country, lat, lon_west):
    # Records hold 8-bit text; Latin-1 maps each character to its byte.
    return struct.pack("<7s19s3s13sdd", call.encode("latin-1"), city.encode("latin-1"),
                       state.encode("latin-1"), country.encode("latin-1"), lat, lon_west)


# The fixture database: (callsign, city, state, country, latitude N, longitude W).
RECORDS = [
    ("G", "London", "", "England", 51.5, 0.12),
    ("JA", "", "", "Japan", 36.4, -138.38),
    ("JA1", "Tokyo", "", "Japan", 35.68, -139.77),
    ("VK2", "Sydney", "", "Australia", -33.875, -151.21),  # half a minute: away from zero
    ("W1", "Boston", "MA", "USA", 42.36, 71.06),
    ("ZL1", "Auckland", "", "New Zealand", -36.85, -174.76),
]
HOME = ("K7ABC", "Seattle", "WA", "USA", 47.6, 122.33)


def whole_minutes(degrees):
    """The map's rounding of a record: nearest minute, a half minute away from zero."""
    minutes = math.floor(abs(degrees) * 60 + 0.5)
    return math.copysign(minutes, degrees) / 60


def record_point(call):
    r = next(r for r in RECORDS if r[0] == call)
    return whole_minutes(r[4]), -whole_minutes(r[5])  # North, East positive


SEATTLE = (47.6, -122.33)
SYDNEY_HOME = (-33.87, 151.21)

# (home argument or None for HOMEQTH.DAT, home N/E, target words, target N/E the program
# must use, what lies between: "" for a defined bearing, "same" or "antipode").
TABLE = [
    (None, SEATTLE, ["W1"], record_point("W1"), ""),
    (None, SEATTLE, ["JA1ABC"], record_point("JA1"), ""),  # through cty.dat to JA1
    (None, SEATTLE, ["VK2"], record_point("VK2"), ""),
    (None, SEATTLE, ["G"], record_point("G"), ""),
    (None, SEATTLE, ["ZL1"], record_point("ZL1"), ""),
    (None, SEATTLE, ["CN87"], (47.5, -123.0), ""),
    (None, SEATTLE, ["FN42li"], (42.354166666666664, -71.04166666666667), ""),
    (None, SEATTLE, ["JO62qm52"], (52.510416666666664, 13.379166666666666), ""),
    (None, SEATTLE, ["33.87S,151.21E"], (-33.87, 151.21), ""),
    (None, SEATTLE, ["47", "36", "N", "122", "20", "W"], (47.6, -(122 + 20 / 60)), ""),
    (None, SEATTLE, ["-54.8", "-68.3"], (-54.8, -68.3), ""),
    (None, SEATTLE, ["21.3N", "157.86W"], (21.3, -157.86), ""),
    (None, SEATTLE, ["90N 0E"], (90.0, 0.0), ""),
    (None, SEATTLE, ["90S 0E"], (-90.0, 0.0), ""),
    (None, SEATTLE, ["0 0"], (0.0, 0.0), ""),
    (None, SEATTLE, ["47.6", "-122.33"], SEATTLE, "same"),
    (None, SEATTLE, ["47.6S", "57.67E"], (-47.6, 57.67), "antipode"),
    (["--home", "-33.87", "151.21"], SYDNEY_HOME, ["W1"], record_point("W1"), ""),
    (["--home", "-33.87", "151.21"], SYDNEY_HOME, ["IO91"], (51.5, -1.0), ""),
    (["--home", "-33.87", "151.21"], SYDNEY_HOME, ["33.87N 28.79W"], (33.87, -28.79),
     "antipode"),
    (["--home=CN87"], (47.5, -123.0), ["CN87"], (47.5, -123.0), "same"),
    (["--home", "90N 0E"], (90.0, 0.0), ["90S 0E"], (-90.0, 0.0), "antipode"),
    (["--home", "90S 0E"], (-90.0, 0.0), ["47.6N 122.33W"], SEATTLE, ""),
    (["--home", "60 10"], (60.0, 10.0), ["60 -170"], (60.0, -170.0), ""),
    (["--home", "60 10"], (60.0, 10.0), ["51,5N 0,12W"], (51.5, -0.12), ""),
]


def geod_inverse(a, b):
    out = subprocess.run(GEOD + ["-I"], input=f"{a[0]!r} {a[1]!r} {b[0]!r} {b[1]!r}\n",
                         capture_output=True, text=True, check=True).stdout.split()
    return float(out[0]) % 360, float(out[2])


def geod_direct(a, azimuth, km):
    out = subprocess.run(GEOD, input=f"{a[0]!r} {a[1]!r} {azimuth!r} {km!r}\n",
                         capture_output=True, text=True, check=True).stdout.split()
    return float(out[0]), float(out[1])


def angle_apart(a, b):
    d = abs(a - b) % 360
    return min(d, 360 - d)


def alone(home):
    """The environment of a run that sees only its own folder's files: a HOME without
    TALVOREN, and no shipped copies."""
    return dict(os.environ, HOME=home, TALVOREN_SHIPPED_DATA="off")


class QrbTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="talvoren-qrb-")
        self.env = alone(os.path.join(self.dir, "nobody"))
        with open(os.path.join(self.dir, "location.dat"), "wb") as f:
            f.write(b"".join(record(*r) for r in RECORDS))
        with open(os.path.join(self.dir, "HOMEQTH.DAT"), "wb") as f:
            f.write(record(*HOME))
        shutil.copy(os.path.join(SOURCE, "data", "sources", "cty.dat"), self.dir)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def run_qrb(self, *args, cwd=None):
        return subprocess.run([QRB, *args], cwd=cwd or self.dir, env=self.env,
                              capture_output=True, text=True, timeout=30)

    def test_agrees_with_geod_on_every_row(self):
        for home_args, home, words, target, between in TABLE:
            with self.subTest(home=home_args, target=words):
                run = self.run_qrb("--json", *(home_args or []), *words)
                self.assertEqual(run.returncode, 0, run.stderr)
                lines = run.stdout.splitlines()
                self.assertEqual(len(lines), 1, run.stdout)
                got = json.loads(lines[0])
                # The program aims at the coordinates this table expects.
                self.assertAlmostEqual(got["target"]["latitude"], target[0], places=6)
                self.assertAlmostEqual(got["target"]["longitude"], target[1], places=6)
                self.assertAlmostEqual(got["home"]["latitude"], home[0], places=6)
                self.assertAlmostEqual(got["home"]["longitude"], home[1], places=6)

                sp, lp = got["short_path"], got["long_path"]
                for p in (sp, lp):
                    self.assertAlmostEqual(p["km"], p["mi"] * KM_PER_MI, delta=1e-3)
                self.assertAlmostEqual(sp["km"] + lp["km"], CIRCLE_KM, delta=1e-3)
                azimuth, km = geod_inverse(home, target)
                self.assertLess(abs(sp["km"] - km), DISTANCE_TOLERANCE_KM)
                self.assertLess(abs(lp["km"] - (CIRCLE_KM - km)), DISTANCE_TOLERANCE_KM)
                if between:
                    # Every direction leads there: distances only.
                    self.assertIsNone(sp["bearing"])
                    self.assertIsNone(lp["bearing"])
                    self.assertAlmostEqual(km, 0 if between == "same" else CIRCLE_KM / 2,
                                           delta=DISTANCE_TOLERANCE_KM)
                    continue
                self.assertLess(angle_apart(sp["bearing"], azimuth), BEARING_TOLERANCE_DEG)
                self.assertLess(angle_apart(lp["bearing"], azimuth + 180), BEARING_TOLERANCE_DEG)
                # Setting out on the long path's bearing for its distance arrives there, within
                # what the bearing's tolerance makes of the way.
                arrival = geod_direct(home, lp["bearing"], lp["km"])
                _, miss_km = geod_inverse(arrival, target)
                self.assertLess(miss_km, DISTANCE_TOLERANCE_KM +
                                lp["km"] * math.radians(BEARING_TOLERANCE_DEG))

    def test_line_names_what_the_target_resolved_to(self):
        run = self.run_qrb("JA1ABC", "W1", "CN87")
        self.assertEqual(run.returncode, 0, run.stderr)
        lines = run.stdout.splitlines()
        self.assertEqual(len(lines), 3)
        self.assertRegex(lines[0], r"^JA1ABC = JA1, Tokyo, Japan \(PM95\w\w\)  SP \d+\.\d  "
                                   r"LP \d+\.\d  SP \d+ mi \d+ km  LP \d+ mi \d+ km$")
        self.assertRegex(lines[1], r"^W1 = W1, Boston, MA, USA \(FN42\w\w\)")
        self.assertRegex(lines[2], r"^CN87 = 47\.5000N 123\.0000W \(CN87mm\)")
        km_first = self.run_qrb("-u", "km", "W1").stdout
        self.assertRegex(km_first, r"SP \d+ km \d+ mi  LP \d+ km \d+ mi$")
        self.assertEqual(self.run_qrb("-ukm", "W1").stdout, km_first)
        self.assertEqual(self.run_qrb("--unit=km", "W1").stdout, km_first)
        self.assertEqual(self.run_qrb("-u", "mi", "W1").stdout, self.run_qrb("W1").stdout)
        coincident = self.run_qrb("47.6N 122.33W").stdout
        self.assertIn("SP -  LP -  SP 0 mi 0 km  LP 24857 mi 40004 km", coincident)

    def test_zones_and_local_time_of_callsigns(self):
        # A fixed now, as reproducible builds fix it; Python's own clock arithmetic for the
        # local times. Offsets East positive, from the shipped cty.dat's entity lines
        # ("Japan: 25: 45: AS: ... -9.0: JA:", "India: 22: 41: AS: ... -5.5: VU:", "Nepal: 22:
        # 42: AS: ... -5.75: 9N:", "Sicily: 15: 28: EU: ... -1.0: *IT9:") and the override
        # "VE3(4)[4]" of "Canada: 05: 09: NA: ... 5.0: VE:".
        epoch = 1700000000
        self.env["SOURCE_DATE_EPOCH"] = str(epoch)
        rows = [("JA1ABC", "Japan", "JA", "AS", 25, 45, 9, "+9"),
                ("VU2ABC", "India", "VU", "AS", 22, 41, 5.5, "+5:30"),
                ("9N1AA", "Nepal", "9N", "AS", 22, 42, 5.75, "+5:45"),
                ("IT9ABC", "Sicily", "IT9", "EU", 15, 28, 1, "+1"),
                ("VE3ABC", "Canada", "VE", "NA", 4, 4, -5, "-5")]
        calls = [r[0] for r in rows]

        def local(hours):
            then = datetime.datetime.fromtimestamp(epoch + round(hours * 3600),
                                                   datetime.timezone.utc)
            return then.strftime("%H:%M")

        plain = self.run_qrb(*calls, "CN87")
        run = self.run_qrb("--zones", *calls, "CN87")
        self.assertEqual(run.returncode, 0, run.stderr)
        lines, plain_lines = run.stdout.splitlines(), plain.stdout.splitlines()
        self.assertEqual(len(lines), len(rows) + 1)
        for line, before, (_, _, prefix, continent, cq, itu, hours, utc) in zip(
                lines, plain_lines, rows):
            self.assertEqual(line, f"{before}  {prefix} {continent} CQ {cq} ITU {itu} "
                                   f"UTC{utc} {local(hours)}")
        self.assertEqual(lines[-1], plain_lines[-1])  # a place has none
        run = self.run_qrb("--json", *calls, "CN87")
        self.assertEqual(run.returncode, 0, run.stderr)
        objects = [json.loads(line)["target"] for line in run.stdout.splitlines()]
        for got, (_, entity, _, continent, cq, itu, hours, _) in zip(objects, rows):
            self.assertEqual([got[k] for k in ("entity", "continent", "cq_zone", "itu_zone",
                                               "utc_offset", "local_time")],
                             [entity, continent, cq, itu, hours, local(hours)])
            self.assertEqual(list(got)[-6:], ["entity", "continent", "cq_zone", "itu_zone",
                                              "utc_offset", "local_time"])
        self.assertEqual([objects[-1][k] for k in ("entity", "cq_zone", "local_time")],
                         [None, None, None])

    def test_shipped_data_answers_the_everyday_questions(self):
        data = os.path.join(self.dir, "shipped")
        os.mkdir(data)
        for name in ("location.dat", os.path.join("sources", "cty.dat")):
            shutil.copy(os.path.join(SOURCE, "data", name), data)
        with open(os.path.join(data, "HOMEQTH.DAT"), "wb") as f:
            f.write(record(*HOME))
        run = self.run_qrb("JA1ABC", cwd=data)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertRegex(run.stdout, r"Japan.*SP \d+\.\d  LP \d+\.\d  SP \d+ mi \d+ km  LP")
        run = self.run_qrb("--json", "CN87", "FN42", "W1", cwd=data)
        self.assertEqual(run.returncode, 0, run.stderr)
        objects = [json.loads(line) for line in run.stdout.splitlines()]
        self.assertEqual([o["target"]["text"] for o in objects], ["CN87", "FN42", "W1"])
        self.assertEqual(objects[2]["target"]["callsign"], "W1")
        self.assertEqual(objects[0]["unit"], "mi")

    def test_sun_at_home_and_target_agrees_with_the_pyephem_table(self):
        # tests/data/sun/sun_events.txt, made from PyEphem by make_sun_events.py beside it
        table = {}
        with open(os.path.join(SOURCE, "tests", "data", "sun", "sun_events.txt")) as f:
            for line in f:
                w = line.split()
                if w and not w[0].startswith("#") and w[3] in ("2027-03-20",
                                                             "2027-03-20T18:00:00Z"):
                    table[(w[0], w[4])] = w[5]
        data = os.path.join(self.dir, "shipped")
        os.mkdir(data)
        for name in ("location.dat", os.path.join("sources", "cty.dat")):
            shutil.copy(os.path.join(SOURCE, "data", name), data)
        args = ["--at", "2027-03-20T18:00Z", "--home", "CN87", "JA1ABC"]
        run = self.run_qrb("--sun", "--json", *args, cwd=data)
        self.assertEqual(run.returncode, 0, run.stderr)
        o = json.loads(run.stdout)
        stamp = lambda t: datetime.datetime.strptime(t, "%Y-%m-%dT%H:%M:%SZ").replace(
            tzinfo=datetime.timezone.utc).timestamp()
        for place, sun in (("CN87", o["home"]["sun"]), ("JA1", o["target"]["sun"])):
            for event in ("civil_dawn", "sunrise", "sunset", "civil_dusk"):
                self.assertAlmostEqual(stamp(sun[event]), stamp(table[(place, event)]),
                                       delta=10, msg=(place, event))
            self.assertAlmostEqual(sun["altitude"], float(table[(place, "altitude")]),
                                   delta=0.01)
            self.assertFalse(sun["grey_line"])
        self.assertEqual(list(o["target"])[-2:], ["local_time", "sun"])
        # The text: today's line unchanged, the sun's part after it, home's on a line first.
        plain = self.run_qrb(*args, cwd=data).stdout.splitlines()
        lines = self.run_qrb("--sun", *args, cwd=data).stdout.splitlines()
        self.assertEqual(len(lines), 2)
        self.assertTrue(lines[1].startswith(plain[0] + "  sun "), lines[1])
        self.assertEqual(lines[0], "Home CN87 = 47.5000N 123.0000W (CN87mm)  sun dawn 13:44Z "
                         "rise 14:15Z set 2027-03-21 02:25Z dusk 2027-03-21 02:55Z alt 33.6")
        self.assertRegex(lines[1], r"  sun dawn 2027-03-19 20:20Z rise 2027-03-19 20:46Z "
                         r"set 08:52Z dusk 09:18Z alt -33\.1$")
        # Greenwich's sun at 1.1 degrees (the table's) at 18:00Z is not yet in the grey line,
        # ten minutes later it is; Tromso's midsummer has no times.
        for at, tail in (("18:00Z", " alt 1.1"), ("18:10Z", " grey line")):
            run = self.run_qrb("--sun", "--at", "2027-03-20T" + at, "--home", "51.4769N 0E",
                               "69.65N 18.96E", cwd=data)
            self.assertTrue(run.stdout.splitlines()[0].endswith(tail), run.stdout)
        run = self.run_qrb("--sun", "--at", "2027-06-21T12:00Z", "--home", "CN87",
                           "69.65N 18.96E", cwd=data)
        self.assertIn("sun dawn polar day rise polar day set polar day dusk polar day", run.stdout)
        for bad in ("2027-02-30", "2027-03-20T24:00Z", "2027-03-20 18:00", "tomorrow"):
            run = self.run_qrb("--sun", "--at", bad, "--home", "CN87", "FN42", cwd=data)
            self.assertEqual(run.returncode, 2, (bad, run.stdout))
            self.assertIn("invalid time", run.stderr)

    def test_json_holds_every_text_as_a_string(self):
        with open(os.path.join(self.dir, "location.dat"), "ab") as f:
            f.write(record("Q\"1\\", "Z\xfcrich", "", "", 47.37, -8.54))
        run = self.run_qrb("--json", "Q\"1\\", "47.6°N 122.33°W")
        self.assertEqual(run.returncode, 0, run.stderr)
        first, second = (json.loads(line) for line in run.stdout.splitlines())
        self.assertEqual(first["target"]["callsign"], "Q\"1\\")
        self.assertEqual(first["target"]["place"], "Z\u00fcrich, ")
        self.assertEqual(second["target"]["text"], "47.6°N 122.33°W")
        self.assertEqual(second["home"]["callsign"], "K7ABC")
        self.assertEqual(second["home"]["place"], "Seattle, WA")

    def test_exit_statuses_and_messages(self):
        run = self.run_qrb("W1", "XYZ", "CN87", "QQ9QQ")
        self.assertEqual(run.returncode, 1)
        self.assertEqual(len(run.stdout.splitlines()), 2)
        self.assertIn("'XYZ'", run.stderr)
        self.assertIn("'QQ9QQ'", run.stderr)
        self.assertEqual(len(run.stderr.splitlines()), 2)
        for args in (["--unit", "ft", "W1"], [], ["--frobnicate", "W1"], ["-u"], ["--home"],
                     ["--json"]):
            with self.subTest(args=args):
                run = self.run_qrb(*args)
                self.assertEqual(run.returncode, 2)
                self.assertEqual(run.stdout, "")
                self.assertIn("Try 'talvoren-qrb --help'", run.stderr)
        # A callsign beyond the country file's reach still fails alone.
        os.remove(os.path.join(self.dir, "cty.dat"))
        run = self.run_qrb("JA1ABC", "JA1")
        self.assertEqual(run.returncode, 1)
        self.assertIn("'JA1ABC'", run.stderr)
        self.assertIn("cty.dat", run.stderr)
        self.assertIn("JA1 = JA1, Tokyo", run.stdout)

    def test_decimal_commas_and_calls_shaped_like_locators(self):
        run = self.run_qrb("51,5N 0,12W", "51,5 -0,12", "-33.87,151.21", "KG44WW", "rp77gi",
                           "KG44")
        self.assertEqual(run.returncode, 0, run.stderr)
        lines = run.stdout.splitlines()
        self.assertEqual(len(lines), 6, run.stdout)
        self.assertTrue(lines[0].startswith("51,5N 0,12W = 51.5000N 0.1200W (IO91wm)"), lines[0])
        self.assertTrue(lines[1].startswith("51,5 -0,12 = 51.5000N 0.1200W (IO91wm)"), lines[1])
        self.assertTrue(lines[2].startswith("-33.87,151.21 = 33.8700S 151.2100E"), lines[2])
        # Whole calls of cty.dat, not the squares they look like.
        self.assertTrue(lines[3].startswith("KG44WW = KG44WW, Guantanamo Bay, "), lines[3])
        self.assertTrue(lines[4].startswith("rp77gi = RP77GI, Asiatic Russia, "), lines[4])
        self.assertTrue(lines[5].startswith("KG44 = 25.5000S 29.0000E (KG44mm)"), lines[5])
        # One number is no place, and words with decimal commas are not joined.
        for words in (["51,5", "-0,12"], ["-33,87"], ["51,5N", "0,12W"], ["51,5,5N 0W"]):
            with self.subTest(words=words):
                run = self.run_qrb(*words)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stdout, "")
                self.assertEqual(len(run.stderr.splitlines()), len(words), run.stderr)

    def test_due_north_prints_as_0(self):
        # geod: from 60N 10E to 60N 170W over the pole, and to the pole, azimuth 0.
        for target, point in (("60 -170", (60.0, -170.0)), ("90N 0E", (90.0, 0.0))):
            with self.subTest(target=target):
                azimuth, _ = geod_inverse((60.0, 10.0), point)
                self.assertLess(angle_apart(azimuth, 0.0), BEARING_TOLERANCE_DEG)
                run = self.run_qrb("--home", "60 10", target)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn("  SP 0.0  LP 180.0  ", run.stdout)
                got = json.loads(self.run_qrb("--json", "--home", "60 10", target).stdout)
                self.assertEqual(got["short_path"]["bearing"], 0.0)
                self.assertEqual(got["long_path"]["bearing"], 180.0)
        run = self.run_qrb("--home", "-60 10", "-60 -170")  # geod: 180, the long path 0
        self.assertIn("  SP 180.0  LP 0.0  ", run.stdout)

    def test_record_bytes_are_shown_as_the_pc_shows_them(self):
        with open(os.path.join(self.dir, "location.dat"), "ab") as f:
            f.write(record("Q1", "Z\x81rich\x1b[2J", "\x7f", "Espa\xa4a\r", 47.37, -8.54))
        run = subprocess.run([QRB, "Q1"], cwd=self.dir, capture_output=True, timeout=30)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertTrue(run.stdout.startswith("Q1 = Q1, Zürich?[2J, ?, España? (JN47".encode()),
                        run.stdout)
        self.assertNotIn(b"\x1b", run.stdout)
        # JSON escapes what it holds as before.
        got = json.loads(self.run_qrb("--json", "Q1").stdout)
        self.assertEqual(got["target"]["place"], "Z\x81rich\x1b[2J, \x7f")

    def test_an_output_that_cannot_be_written_is_an_error(self):
        for args in (["--help"], ["--version"], ["W1"], ["--json", "W1"]):
            with self.subTest(args=args), open("/dev/full", "w") as full:
                run = subprocess.run([QRB, *args], cwd=self.dir, stdout=full,
                                     stderr=subprocess.PIPE, text=True, timeout=30)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stderr, "talvoren-qrb: cannot write the output\n")

    def test_home_station_missing_or_damaged(self):
        home = os.path.join(self.dir, "HOMEQTH.DAT")
        os.remove(home)
        run = self.run_qrb("W1")
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout, "")
        self.assertIn("HOMEQTH.DAT", run.stderr)
        self.assertIn("--home", run.stderr)
        self.assertEqual(self.run_qrb("--home", "CN87", "W1").returncode, 0)
        for content in (record(*HOME)[:57], record("K7", "", "", "", float("nan"), 0.0),
                        record("K7", "", "", "", 95.0, 0.0)):
            with self.subTest(content=content):
                with open(home, "wb") as f:
                    f.write(content)
                run = self.run_qrb("W1")
                self.assertEqual(run.returncode, 1)
                self.assertIn("HOMEQTH.DAT is damaged", run.stderr)
                self.assertIn("--home", run.stderr)
        run = self.run_qrb("--home", "NOWHERE", "W1")
        self.assertEqual(run.returncode, 1)
        self.assertIn("home station 'NOWHERE'", run.stderr)

    def test_help_and_version(self):
        run = self.run_qrb("--help")
        self.assertEqual(run.returncode, 0)
        self.assertTrue(run.stdout.startswith("Usage: talvoren-qrb [OPTION]... TARGET..."))
        for text in ("--json", "--unit", "--home", "East", "locator", "cty.dat"):
            self.assertIn(text, run.stdout)
        run = self.run_qrb("--version")
        self.assertEqual(run.returncode, 0)
        # The shipped cty.dat in the folder: its release and where it lies.
        self.assertRegex(run.stdout, r"^talvoren-qrb \(Talvoren\) \d+\.\d+\ncty\.dat 2023-05-02 \(" +
                         re.escape(os.path.realpath(self.dir)) + r"\)\n$")

    def test_only_reads_and_writes_no_control_codes(self):
        def snapshot():
            files = {}
            for name in sorted(os.listdir(self.dir)):
                with open(os.path.join(self.dir, name), "rb") as f:
                    files[name] = (os.stat(f.fileno()).st_mtime_ns, f.read())
            return files
        before = snapshot()
        os.chmod(self.dir, 0o555)  # a folder it could not write in anyway
        try:
            run = self.run_qrb("W1", "JA1ABC", "CN87", "-u", "km")
            json_run = self.run_qrb("--json", "W1", "JA1ABC")
        finally:
            os.chmod(self.dir, 0o755)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(json_run.returncode, 0, json_run.stderr)
        self.assertEqual(snapshot(), before)
        for out in (run.stdout, json_run.stdout):
            self.assertTrue(all(c == "\n" or " " <= c < "\x7f" for c in out), repr(out))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@unittest.skipIf(shutil.which("rotctld") is None or shutil.which("rotctl") is None,
                 "Hamlib's rotctld and rotctl are not installed")
class TurnTest(unittest.TestCase):
    """--turn against rotctld's dummy rotator (6 degrees a second) on 127.0.0.1."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="talvoren-qrb-turn-")
        cls.port = free_port()
        cls.rotctld = subprocess.Popen(["rotctld", "-m", "1", "-T", "127.0.0.1", "-t",
                                        str(cls.port)], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        for _ in range(250):
            try:
                socket.create_connection(("127.0.0.1", cls.port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.02)

    @classmethod
    def tearDownClass(cls):
        cls.rotctld.kill()
        cls.rotctld.wait()
        shutil.rmtree(cls.dir)

    def run_qrb(self, *args, rotator=None, stderr=subprocess.PIPE, antenna=None):
        env = alone(os.path.join(self.dir, "nobody"))
        for name in ("TALVOREN_ROTATOR", "TALVOREN_ROTATOR_OFFSET",
                     "TALVOREN_ROTATOR_BIDIRECTIONAL"):
            env.pop(name, None)
        if rotator is not None:
            env["TALVOREN_ROTATOR"] = rotator
        env.update(antenna or {})
        start = time.monotonic()
        run = subprocess.run([QRB, *args], cwd=self.dir, env=env, stdout=subprocess.PIPE,
                             stderr=stderr, timeout=150)
        return run, time.monotonic() - start

    def azimuth(self):
        p = subprocess.run(["rotctl", "-m", "2", "-r", f"127.0.0.1:{self.port}", "p"],
                           capture_output=True, text=True, timeout=10)
        return float(p.stdout.split()[0])

    def test_turns_to_either_path_and_waits_until_there(self):
        rotator = f"-m 2 -r 127.0.0.1:{self.port}"
        for path, target in (("sp", (10.0, 1.0)), ("lp", (-10.0, -3.0))):
            with self.subTest(path=path):
                run, _ = self.run_qrb("--home", "0 0", f"--turn={path}", f"{target[0]} {target[1]}",
                                      "W1", rotator=rotator)
                self.assertEqual(run.returncode, 1)  # W1: no location.dat here
                self.assertIn(b"'W1'", run.stderr)
                azimuth, _ = geod_inverse((0.0, 0.0), target)
                bearing = azimuth if path == "sp" else (azimuth + 180) % 360
                # Waited for: the rotator is there when the command returns.
                self.assertLess(angle_apart(self.azimuth(), bearing), 0.6)
                progress = run.stderr.decode().splitlines()
                self.assertIn(f"rotator: turning to {bearing:.0f}\u00b0", progress)
                self.assertIn(f"rotator: at {bearing:.0f}\u00b0", progress)
                self.assertNotIn(b"\r", run.stderr)
                self.assertNotIn(b"\x1b", run.stderr + run.stdout)

    def target_at(self, bearing):
        """A target 1000 km from 0 0 at about `bearing`, and its bearing as geod has it."""
        lat, lon = geod_direct((0.0, 0.0), float(bearing), 1000.0)
        target = "%.4f %.4f" % (lat, lon)
        return target, geod_inverse((0.0, 0.0), (float(target.split()[0]),
                                                 float(target.split()[1])))[0]

    def test_an_antenna_at_an_angle_or_both_ways(self):
        rotator = f"-m 2 -r 127.0.0.1:{self.port}"
        # Mounted 30 degrees clockwise of the reading: a bearing 20 degrees on from where the
        # rotator stands is a turn of 10 degrees back.
        start = round(self.azimuth())
        target, bearing = self.target_at((start + 20) % 360)
        run, _ = self.run_qrb("--home", "0 0", "--turn", "sp", target, rotator=rotator,
                              antenna={"TALVOREN_ROTATOR_OFFSET": "30"})
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertLess(angle_apart(self.azimuth(), bearing - 30), 0.6)
        self.assertIn(f"rotator: at {bearing:.0f}\u00b0", run.stderr.decode().splitlines())

        # Both ways: a bearing 190 degrees on is its reciprocal's 10 degrees; the long path
        # after it needs no turn.
        start = round(self.azimuth())
        target, bearing = self.target_at((start + 190) % 360)
        both_ways = {"TALVOREN_ROTATOR_BIDIRECTIONAL": "1"}
        run, _ = self.run_qrb("--home", "0 0", "--turn", "sp", target, rotator=rotator,
                              antenna=both_ways)
        self.assertEqual(run.returncode, 0, run.stderr)
        at = self.azimuth()
        self.assertLess(angle_apart(at, bearing + 180), 0.6)
        self.assertIn(f"rotator: at {bearing:.0f}\u00b0", run.stderr.decode().splitlines())
        run, _ = self.run_qrb("--home", "0 0", "--turn", "lp", target, rotator=rotator,
                              antenna=both_ways)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertLess(abs(self.azimuth() - at), 0.1)
        self.assertIn(f"rotator: at {(bearing + 180) % 360:.0f}\u00b0",
                      run.stderr.decode().splitlines())

        # A setting that cannot be taken fails at once, as a bad TALVOREN_ROTATOR does.
        for antenna, why in (
                ({"TALVOREN_ROTATOR_OFFSET": "east"},
                 b'talvoren-qrb: --turn: TALVOREN_ROTATOR_OFFSET needs degrees (such as 30 or '
                 b'-12.5), not "east"\n'),
                ({"TALVOREN_ROTATOR_BIDIRECTIONAL": "yes"},
                 b'talvoren-qrb: --turn: TALVOREN_ROTATOR_BIDIRECTIONAL needs 1 or 0, not '
                 b'"yes"\n')):
            with self.subTest(antenna=antenna):
                run, seconds = self.run_qrb("--home", "0 0", "--turn", "sp", "10 1",
                                            rotator=rotator, antenna=antenna)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stderr, why)
                self.assertLess(seconds, 10)

    def test_progress_updates_one_line_on_a_terminal(self):
        leader, follower = pty.openpty()
        try:
            run, _ = self.run_qrb("--home", "0 0", "--turn", "sp", "5 5",
                                  rotator=f"-m 2 -r 127.0.0.1:{self.port}", stderr=follower)
            os.close(follower)
            follower = None
            seen = b""
            while True:
                try:
                    chunk = os.read(leader, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                seen += chunk
        finally:
            if follower is not None:
                os.close(follower)
            os.close(leader)
        self.assertEqual(run.returncode, 0, seen)
        self.assertIn(b"\rrotator: at 45\xc2\xb0 (", seen)
        self.assertIn(b"\x1b[K", seen)
        self.assertTrue(seen.endswith(b"\r\n") or seen.endswith(b"\n"), seen)
        self.assertNotIn(b"\x1b", run.stdout)  # a pipe gets plain text

    def test_a_rotator_stopped_on_the_way_is_told(self):
        rotator = f"-m 2 -r 127.0.0.1:{self.port}"
        # A target some 150 degrees round from where the rotator stands: some 25 s of turning.
        start = self.azimuth()
        bearing = (start + 150) % 360
        target = "%.4f %.4f" % (9 * math.cos(math.radians(bearing)),
                                9 * math.sin(math.radians(bearing)))
        env = dict(os.environ, TALVOREN_ROTATOR=rotator)
        turn = subprocess.Popen([QRB, "--home", "0 0", "--turn", "sp", target], cwd=self.dir,
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            # Stopped once it is seen turning.
            for _ in range(200):
                if angle_apart(self.azimuth(), start) > 2:
                    break
                time.sleep(0.1)
            subprocess.run(["rotctl", "-m", "2", "-r", f"127.0.0.1:{self.port}", "S"],
                           capture_output=True, timeout=10, check=True)
            out, err = turn.communicate(timeout=60)
        finally:
            turn.kill()
        self.assertEqual(turn.returncode, 1, err)
        self.assertIn(b"stopped short", err)
        self.assertIn(b"SP ", out)  # the numbers come first all the same

    def test_no_rotator_or_no_bearing_fails_at_once(self):
        with socket.socket() as refused:
            refused.bind(("127.0.0.1", 0))
            address = "127.0.0.1:%d" % refused.getsockname()[1]
            run, seconds = self.run_qrb("--home", "0 0", "--turn", "sp", "10 1",
                                        rotator=f"-m 2 -r {address}")
        self.assertEqual(run.returncode, 1)
        self.assertIn(b"not reachable", run.stderr)
        self.assertLess(seconds, 10)
        self.assertIn(b"SP 5.7", run.stdout)  # the numbers come first all the same
        for args, rotator, why in (
                (["--turn", "sp", "10 1"], None, b"TALVOREN_ROTATOR names no rotator"),
                (["--turn", "sp", "10 1"], "-m two", b"TALVOREN_ROTATOR -m"),
                (["--turn", "lp", "0 0"], f"-m 2 -r 127.0.0.1:{self.port}", b"every direction"),
                (["--turn", "sp", "NOWHERE", "10 1"], f"-m 2 -r 127.0.0.1:{self.port}",
                 b"first target was not found")):
            with self.subTest(why=why):
                run, seconds = self.run_qrb("--home", "0 0", *args, rotator=rotator)
                self.assertEqual(run.returncode, 1)
                self.assertIn(why, run.stderr)
                self.assertLess(seconds, 10)
        run, _ = self.run_qrb("--turn", "xp", "10 1")
        self.assertEqual(run.returncode, 2)


if __name__ == "__main__":
    if shutil.which("geod") is None:
        print("geod (proj-bin) is not installed")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1], verbosity=2)
