#!/usr/bin/env python3
"""talvoren-qrb and talvoren-map run from wherever the user is: they take the home station of
~/TALVOREN (or TALVOREN_HOME, or the current folder's), the shipped location.dat and cty.dat
where the user's folder has none, and the newest valid cty.dat by its version, in scratch
homes and copies of the commands laid out as the distribution folder and the package lay them.

Usage: user_folder_test.py TALVOREN_QRB TALVOREN_MAP SOURCE_DIR
"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

QRB = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else None
MAP = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
SOURCE = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
SHIPPED_CTY = os.path.join(SOURCE or "", "data", "sources", "cty.dat")
SHIPPED_LOCATIONS = os.path.join(SOURCE or "", "data", "location.dat")
DEBIAN_CTY = "/usr/share/hamradio-files/cty.dat"


def debian_version():
    """The release date of Debian's copy ("2023-05-02"), when hamradio-files is installed."""
    try:
        found = re.search(rb"=VER(\d{4})(\d{2})(\d{2})[,;\s]", read(DEBIAN_CTY))
    except OSError:
        return None
    return found and b"-".join(found.groups()).decode()


def with_debian(used, date):
    """The copy chosen once Debian's joins in: it wins only by a strictly later date."""
    theirs = debian_version()
    if theirs and (date is None or theirs > date):
        return os.path.dirname(DEBIAN_CTY), theirs
    return used, date


def record(call, city, state, country, lat, lon_west):
    return struct.pack("<7s19s3s13sdd", call.encode(), city.encode(), state.encode(),
                       country.encode(), lat, lon_west)


SEATTLE = record("K7ABC", "Seattle", "WA", "USA", 47.6, 122.33)
SYDNEY = record("VK2XY", "Sydney", "", "Australia", -33.87, -151.21)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def release(date):
    """The shipped cty.dat as the release of another date (yyyymmdd)."""
    text = read(SHIPPED_CTY)
    assert b"=VER20230502," in text
    return text.replace(b"=VER20230502,", b"=VER" + date.encode() + b",")


def damaged(date):
    """A country file whose first entity line is cut short, carrying a version."""
    return b"Testland: 05: 08: NA: 37.60: 91.87\n    =VER" + date.encode() + b";\n"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def snapshot(folder):
    files = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            files[name] = (os.stat(path).st_mtime_ns, f.read())
    return files


class UserFolderTest(unittest.TestCase):
    def setUp(self):
        self.base = os.path.realpath(tempfile.mkdtemp(prefix="talvoren-user-folder-"))
        self.home = os.path.join(self.base, "home")
        self.talvoren = os.path.join(self.home, "TALVOREN")
        self.other = os.path.join(self.base, "other")
        os.makedirs(self.other)
        # ~/TALVOREN as the talvoren command leaves it after the home station is set.
        write(os.path.join(self.talvoren, "HOMEQTH.DAT"), SEATTLE)
        shutil.copy(SHIPPED_LOCATIONS, self.talvoren)
        shutil.copy(SHIPPED_CTY, self.talvoren)

    def tearDown(self):
        shutil.rmtree(self.base)

    def run_command(self, command, *args, cwd=None, shipped=False, **env):
        environment = dict(os.environ, HOME=self.home, **env)
        environment.pop("TALVOREN_HOME", None)
        environment.update(env)
        if not shipped:
            environment["TALVOREN_SHIPPED_DATA"] = "off"
        return subprocess.run([command, *args], cwd=cwd or self.other, env=environment,
                              capture_output=True, text=True, timeout=60)

    def json_of(self, *args, **kwargs):
        run = self.run_command(QRB, "--json", *args, **kwargs)
        self.assertEqual(run.returncode, 0, run.stderr)
        return json.loads(run.stdout.splitlines()[0])

    # A copy of talvoren-qrb in a distribution folder (layout "dist") or a package's /usr/bin
    # (layout "package"), with the given files beside it as the layout ships them.
    def shipped_command(self, layout, files):
        if layout == "dist":
            bin_dir = data = os.path.join(self.base, "distribution")
        else:
            bin_dir = os.path.join(self.base, "root", "usr", "bin")
            data = os.path.join(self.base, "root", "usr", "share", "talvoren")
        os.makedirs(bin_dir, exist_ok=True)
        command = os.path.join(bin_dir, "talvoren-qrb")
        shutil.copy(QRB, command)
        for name, data_bytes in files.items():
            write(os.path.join(data, name), data_bytes)
        return command, data

    def test_from_any_folder_the_station_of_talvoren(self):
        before = snapshot(self.talvoren)
        for cwd in (self.other, self.home):
            with self.subTest(cwd=cwd):
                run = self.run_command(QRB, "JA1ABC", cwd=cwd)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertRegex(run.stdout, r"^JA1ABC = JA1, Tokyo, Japan \(PM95\w\w\)  SP 300\.\d")
                got = self.json_of("JA1ABC", cwd=cwd)
                self.assertEqual(got["home"]["callsign"], "K7ABC")
                self.assertEqual(got["home"]["folder"], self.talvoren)
                self.assertEqual(got["home"]["cty_version"], "2023-05-02")
        # A run that needs no callsign reads no cty.dat.
        self.assertIsNone(self.json_of("33.87S 151.21E")["home"]["cty_version"])
        run = self.run_command(QRB, "--verbose", "JA1ABC")
        self.assertEqual(run.stderr.splitlines(), [
            "talvoren-qrb: folder " + self.talvoren,
            "talvoren-qrb: location.dat " + os.path.join(self.talvoren, "location.dat"),
            "talvoren-qrb: cty.dat 2023-05-02 (" + self.talvoren + ")"])
        run = self.run_command(QRB, "--verbose", "10 10")
        self.assertIn("talvoren-qrb: cty.dat not read: no target needs it", run.stderr)
        self.assertEqual(snapshot(self.talvoren), before)
        self.assertEqual(os.listdir(self.other), [])

    def test_talvoren_home_and_the_current_folders_station_come_first(self):
        here = os.path.join(self.base, "here")
        write(os.path.join(here, "HOMEQTH.DAT"), SYDNEY)
        got = self.json_of("10 10", cwd=here)
        self.assertEqual((got["home"]["callsign"], got["home"]["folder"]), ("VK2XY", here))
        got = self.json_of("10 10", cwd=self.talvoren, TALVOREN_HOME=here)
        self.assertEqual((got["home"]["callsign"], got["home"]["folder"]), ("VK2XY", here))
        # location.dat only from the user's folder (or a shipped one), which here has not;
        # cty.dat also from ~/TALVOREN, which gives JA1ABC its country's position.
        run = self.run_command(QRB, "W1", cwd=self.talvoren, TALVOREN_HOME=here)
        self.assertEqual(run.returncode, 1)
        self.assertIn("'W1': no location.dat in this folder (folders tried: " + here + ")",
                      run.stderr)
        got = self.json_of("JA1ABC", cwd=self.talvoren, TALVOREN_HOME=here)
        self.assertEqual((got["target"]["kind"], got["target"]["country"]),
                         ("country file", "Japan"))

    def test_no_home_station_names_the_folders_tried(self):
        shutil.rmtree(self.talvoren)
        run = self.run_command(QRB, "W1")
        self.assertEqual(run.returncode, 1)
        self.assertIn("no home station: cannot open HOMEQTH.DAT in this folder (run talvoren "
                      "once to set it, or give --home TARGET); folders tried: " + self.other,
                      run.stderr)
        os.makedirs(self.talvoren)
        run = self.run_command(QRB, "W1")
        self.assertIn("folders tried: " + self.other + ", " + self.talvoren, run.stderr)
        run = self.run_command(MAP, "x.pdf")
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr, "talvoren-map: no home station: HOMEQTH.DAT is not in this "
                         "folder (set it in talvoren, or give --home); folders tried: " +
                         self.other + ", " + self.talvoren + "\n")

    def test_the_shipped_copies_stand_in_for_missing_ones(self):
        shutil.rmtree(self.talvoren)
        for layout in ("dist", "package"):
            with self.subTest(layout=layout):
                command, data = self.shipped_command(
                    layout, {"location.dat": read(SHIPPED_LOCATIONS), "cty.dat": read(SHIPPED_CTY)})
                run = self.run_command(command, "--home", "CN87", "--verbose", "JA1ABC",
                                       shipped=True)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn("JA1ABC = JA1, Tokyo, Japan", run.stdout)
                self.assertEqual(run.stderr.splitlines(), [
                    "talvoren-qrb: folder " + self.other,
                    "talvoren-qrb: location.dat " + os.path.join(data, "location.dat"),
                    "talvoren-qrb: cty.dat 2023-05-02 (" + data + ")"])
                run = self.run_command(command, "--version", shipped=True)
                self.assertEqual(run.stdout.splitlines()[1], "cty.dat 2023-05-02 (" + data + ")")
                # Turned off, as for tests that must not see them.
                run = self.run_command(command, "--home", "CN87", "JA1ABC")
                self.assertEqual(run.returncode, 1)
                self.assertIn("'JA1ABC': no location.dat in this folder", run.stderr)
                shutil.rmtree(os.path.join(self.base, "distribution"), ignore_errors=True)
                shutil.rmtree(os.path.join(self.base, "root"), ignore_errors=True)

    def test_the_newest_valid_country_file_by_its_version(self):
        # The user's folder is one without a cty.dat of its own.
        here = os.path.join(self.base, "here")
        write(os.path.join(here, "HOMEQTH.DAT"), SEATTLE)
        shutil.copy(SHIPPED_LOCATIONS, here)
        cases = (
            # (what, ~/TALVOREN's, the distribution's, the copy used and its date, warned)
            ("~/TALVOREN's newer", release("20240101"), release("20230502"), "talvoren",
             "2024-01-01", False),
            ("the shipped one newer", release("20230502"), release("20250101"), "shipped",
             "2025-01-01", False),
            ("equal dates: ~/TALVOREN's", release("20230502"), release("20230502"), "talvoren",
             "2023-05-02", False),
            ("a damaged newer one passed over", release("20220101"), damaged("20260101"),
             "talvoren", "2022-01-01", True),
            ("one without a version is the oldest",
             release("20230502").replace(b"=VER20230502,", b""), release("20000101"),
             "shipped", "2000-01-01", False),
        )
        for what, theirs, shipped, used, date, warned in cases:
            with self.subTest(what=what):
                write(os.path.join(self.talvoren, "cty.dat"), theirs)
                command, data = self.shipped_command("dist", {"cty.dat": shipped})
                folder, date = with_debian(self.talvoren if used == "talvoren" else data, date)
                run = self.run_command(command, "--json", "KG44WW", cwd=here, shipped=True)
                self.assertEqual(run.returncode, 0, run.stderr)
                got = json.loads(run.stdout)
                self.assertEqual(got["home"]["folder"], here)
                self.assertEqual(got["home"]["cty_version"], date)
                self.assertEqual(got["target"]["country"], "Guantanamo", got)  # through cty.dat
                if warned:
                    self.assertRegex(run.stderr, "^talvoren-qrb: " +
                                     re.escape(os.path.join(data, "cty.dat")) +
                                     r" \(2026-01-01\) is damaged \(line 1: [^\n]+\) and "
                                     r"passed over\n$")
                else:
                    self.assertEqual(run.stderr, "")
                run = self.run_command(command, "--version", cwd=here, shipped=True)
                self.assertEqual(run.stdout.splitlines()[1],
                                 "cty.dat " + date + " (" + folder + ")")
        # Without a version in either: the first, ~/TALVOREN's.
        write(os.path.join(data, "cty.dat"), release("20230502").replace(b"=VER20230502,", b""))
        run = self.run_command(command, "--version", cwd=here, shipped=True)
        folder, date = with_debian(self.talvoren, None)
        self.assertEqual(run.stdout.splitlines()[1],
                         "cty.dat " + (date or "without a version") + " (" + folder + ")")

    def test_the_user_folders_country_file_is_used_whatever_its_date(self):
        write(os.path.join(self.talvoren, "cty.dat"), release("20200101"))
        command, _ = self.shipped_command("dist", {"cty.dat": release("20250101")})
        got = json.loads(self.run_command(command, "--json", "JA1ABC", shipped=True).stdout)
        self.assertEqual(got["home"]["cty_version"], "2020-01-01")
        # Damaged, it is not passed over: full callsigns are off, as in the program.
        write(os.path.join(self.talvoren, "cty.dat"), damaged("20300101"))
        run = self.run_command(command, "JA1ABC", shipped=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("talvoren-qrb: cty.dat is damaged (line 1: ", run.stderr)

    @unittest.skipIf(shutil.which("pdftotext") is None, "poppler's pdftotext is not installed")
    def test_the_wall_map_from_home_and_the_copy_it_names(self):
        before = snapshot(self.talvoren)
        run = self.run_command(MAP, "shack.pdf", "--to", "JA1ABC", "--date", "2026-12-22",
                               cwd=self.home)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr, "")
        text = subprocess.run(["pdftotext", "-layout", os.path.join(self.home, "shack.pdf"), "-"],
                              capture_output=True, text=True, check=True).stdout
        for want in ("K7ABC", "Seattle, WA, USA", "JA1ABC Tokyo, Japan",
                     "cty.dat 2023-05-02 (" + self.talvoren + ")"):
            self.assertIn(want, text)
        self.assertEqual(snapshot(self.talvoren), before)
        # The beam-heading list too: from ~/TALVOREN's station through its cty.dat.
        run = self.run_command(MAP, "headings.csv", "--list", "--date", "2026-12-22")
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        with open(os.path.join(self.other, "headings.csv")) as f:
            rows = f.read().splitlines()
        self.assertEqual(len(rows), 341)  # a header and the 340 DXCC entities of the release
        os.remove(os.path.join(self.other, "headings.csv"))
        run = self.run_command(MAP, "x.pdf", "--verbose", "--date", "2026-12-22")
        self.assertEqual(run.stderr.splitlines(), [
            "talvoren-map: folder " + self.talvoren,
            "talvoren-map: location.dat " + os.path.join(self.talvoren, "location.dat"),
            "talvoren-map: cty.dat 2023-05-02 (" + self.talvoren + ")"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
