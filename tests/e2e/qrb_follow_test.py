#!/usr/bin/env python3
"""qrb_follow_test.py TALVOREN_QRB SOURCE_DIR: talvoren-qrb --follow against a real WSJT-X
under Xvfb (tests/follow/wsjtx_peer.py) with Hamlib's rotctld, and against a loopback DX
cluster node that plays real-format lines; every peer on 127.0.0.1 at a free port, every
wait bounded, every process ended by its pid.

WSJT-X: a DX call without a grid gives one line whose numbers are `talvoren-qrb CALL`'s and
turns rotctld's dummy rotator to it (--turn sp); its grid PM95 later gives PM95's numbers
(GeographicLib's GeodSolve on the program's sphere); a portable call; a call set one letter
at a time 150 ms apart gives one line; a second instance (--rig-name=B) is named; Close is
told on standard error; SIGINT ends it with 0. Cluster: spots with and without a grid, other
lines ignored, a dropped connection retried, a refused login, --band, --json, SIGTERM. A UDP
port already taken: one line naming it and the multicast choice, exit 1.
"""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

qrb_path, source = os.path.abspath(sys.argv[1]), sys.argv[2]
sys.path.insert(0, os.path.join(source, "tests", "follow"))
import wsjtx_peer as peer  # noqa: E402

sys.path.insert(0, os.path.join(source, "tests", "e2e"))
import rotctld_peer  # noqa: E402
from rotctld_peer import start_rotctld  # noqa: E402

HOME = "PK04"  # Manila: Japan lies to the north-east, a short turn from 0 for the dummy
HOME_POINT = (14.5, 121.0)  # the centre of PK04
failures = []
folder = tempfile.mkdtemp(prefix="qrb-follow-")
ENV = dict(os.environ, HOME=folder)
ENV.pop("TALVOREN_ROTATOR", None)


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)
    return ok


def qrb_line(target):
    """talvoren-qrb's own line for `target`, from the same home."""
    run = subprocess.run([qrb_path, "--home", HOME, target], capture_output=True, text=True,
                         env=ENV, cwd=folder, timeout=30)
    return run.stdout.strip()


def geod_sphere(a, b):
    """GeographicLib on the program's sphere: the short path's bearing and km."""
    out = subprocess.run(["GeodSolve", "-i", "-e", "6366820.72", "0", "-p", "6"],
                         input=f"{a[0]} {a[1]} {b[0]} {b[1]}\n", capture_output=True, text=True,
                         check=True).stdout.split()
    return float(out[0]) % 360, float(out[2]) / 1000


class Follow:
    """talvoren-qrb --follow and what it printed, each stream read by a thread of its own."""

    def __init__(self, args, env=None):
        self.process = subprocess.Popen([qrb_path, "--home", HOME, "--follow", *args],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True, env=env or ENV, cwd=folder)
        self.out, self.err = [], []
        self.arrived = threading.Condition()
        self.threads = [threading.Thread(target=self._read, args=(s, l), daemon=True)
                        for s, l in ((self.process.stdout, self.out),
                                     (self.process.stderr, self.err))]
        for t in self.threads:
            t.start()

    def _read(self, stream, lines):
        for line in stream:
            with self.arrived:
                lines.append(line.rstrip("\n"))
                self.arrived.notify_all()

    def wait_for(self, lines, test, seconds, count=1):
        """The `count`th line of `lines` meeting `test`, within `seconds`; None if none."""
        end = time.monotonic() + seconds
        with self.arrived:
            while True:
                found = [line for line in lines if test(line)]
                if len(found) >= count:
                    return found[count - 1]
                left = end - time.monotonic()
                if left <= 0:
                    return None
                self.arrived.wait(left)

    def end(self, number=signal.SIGINT, seconds=10):
        """The exit status after `number`, or None when it does not end in `seconds`."""
        if self.process.poll() is None:
            os.kill(self.process.pid, number)
        try:
            status = self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            status = None
        for t in self.threads:
            t.join(timeout=5)
        return status


def line_for(follow, ident, call, seconds=10, count=1):
    return follow.wait_for(follow.out, lambda l: f"[{ident}] {call} " in l, seconds, count)


def numbers(line):
    return line[line.index("  SP "):]


def azimuth_near(port, expected):
    return rotctld_peer.azimuth_near(port, expected, seconds=40, tolerance=1.5)


def wsjtx_cases():
    port = peer.free_udp_port()
    rotctld, rotator_port = start_rotctld()
    env = dict(ENV, TALVOREN_ROTATOR=f"-m 2 -r 127.0.0.1:{rotator_port}")
    follow = Follow([f"wsjtx:{port}", "--turn", "sp"], env)
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sender.bind(("127.0.0.1", 0))
    peers = []
    try:
        check(follow.wait_for(follow.err, lambda l: "following WSJT-X" in l, 10),
              f"no start line: {follow.err}")
        a = peer.Peer("wsjtx", port)
        peers.append(a)
        a_port = a.udp_port(20)
        if not check(a_port is not None, "WSJT-X holds no UDP socket"):
            return

        def configure(to_port, ident, call="", grid=""):
            sender.sendto(peer.configure(ident, call, grid), ("127.0.0.1", to_port))

        time.sleep(3)  # the start-up burst: no DX call
        configure(a_port, "WSJT-X", "JA1ABC")
        got = line_for(follow, "WSJT-X", "JA1ABC =")
        want = qrb_line("JA1ABC")
        if check(got is not None, f"no line for JA1ABC: {follow.out} {follow.err}"):
            check(got.endswith(" [WSJT-X] " + want), f"JA1ABC: {got!r}, talvoren-qrb: {want!r}")
            bearing = float(want.split("  SP ")[1].split()[0])
            azimuth = azimuth_near(rotator_port, bearing)
            check(azimuth is not None and abs(azimuth - bearing) < 1.5,
                  f"rotctld at {azimuth}, JA1ABC at {bearing}")

        configure(a_port, "WSJT-X", "", "PM95")
        got = line_for(follow, "WSJT-X", "JA1ABC PM95 =")
        if check(got is not None, f"no line for PM95: {follow.out}"):
            check(got.endswith(" [WSJT-X] JA1ABC " + qrb_line("PM95")), f"PM95: {got!r}")
            sp, km = geod_sphere(HOME_POINT, (35.5, 139.0))
            check(f"  SP {sp:.1f}  " in got and f" {km:.0f} km" in got,
                  f"PM95 against GeodSolve {sp:.2f} {km:.1f}: {got!r}")

        configure(a_port, "WSJT-X", "DL/JA1ABC")
        got = line_for(follow, "WSJT-X", "DL/JA1ABC =")
        check(got is not None and got.endswith(qrb_line("DL/JA1ABC")),
              f"a portable call: {got!r}")

        for typed in ("K", "K1", "K1A", "K1AB", "K1ABC"):
            configure(a_port, "WSJT-X", typed)
            time.sleep(0.15)
        got = line_for(follow, "WSJT-X", "K1ABC =")
        check(got is not None and got.endswith(qrb_line("K1ABC")), f"typed: {got!r}")

        b = peer.Peer("wsjtx", port, rig_name="B")
        peers.append(b)
        b_port = b.udp_port(20)
        if check(b_port is not None, "WSJT-X - B holds no UDP socket"):
            time.sleep(3)
            configure(b_port, "WSJT-X - B", "VK2XYZ")
            got = line_for(follow, "WSJT-X - B", "VK2XYZ =")
            check(got is not None and got.endswith(qrb_line("VK2XYZ")), f"B: {got!r}")
            b.stop()

        sender.sendto(peer.close("WSJT-X"), ("127.0.0.1", a_port))
        check(follow.wait_for(follow.err, lambda l: l == "talvoren-qrb: WSJT-X: closed", 10),
              f"Close not told: {follow.err}")
        check(a.wait(10), "WSJT-X did not end after Close")
    finally:
        for p in peers:
            p.stop()
        status = follow.end(signal.SIGINT)
        sender.close()
        rotctld.kill()
        rotctld.wait()
    check(status == 0, f"SIGINT: exit {status}")
    stations = [line.split("] ", 1)[1].split(" =")[0] for line in follow.out]
    # Nothing but these: no partial call, no repeat, nothing of the start-up burst.
    check(stations == ["JA1ABC", "JA1ABC PM95", "DL/JA1ABC", "K1ABC", "VK2XYZ"],
          f"the lines: {follow.out}")
    check(all(len(line) > 21 and line[4] == "-" and line[19] == "Z" for line in follow.out),
          f"times: {follow.out}")
    print("\n".join(follow.out + follow.err))


class Node:
    """A DX cluster node on a free port of 127.0.0.1 playing one script per connection (the
    last one again for later connections), each a list of bytes to send or "read" (a line) or
    "hold" (until the client leaves) or "close"; what each connection sent is kept."""

    def __init__(self, scripts):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.listener.settimeout(0.2)
        self.port = self.listener.getsockname()[1]
        self.scripts = scripts
        self.received = []
        self.running = True
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        n = 0
        while self.running:
            try:
                client, _ = self.listener.accept()
            except socket.timeout:
                continue
            script = self.scripts[min(n, len(self.scripts) - 1)]
            n += 1
            got = b""
            client.settimeout(0.2)
            for step in script:
                while self.running and step in ("read", "hold") and (
                        step == "hold" or not got.endswith(b"\n")):
                    try:
                        data = client.recv(256)
                    except socket.timeout:
                        continue
                    if not data:
                        break
                    got += data
                if step == "close":
                    break
                if isinstance(step, bytes):
                    client.sendall(step)
                    time.sleep(0.03)
            client.close()
            self.received.append(got)

    def stop(self):
        self.running = False
        self.thread.join(timeout=5)
        self.listener.close()


SPOTS = (b"DX de DJ5LA:     24891.0  VP2VI        QSX 24892.30  CW             FK78 1442Z JO44\r\n"
         b"WWV de W0MU <18>:   SFI=68, A=5, K=1, No Storms -> No Storms\r\n"
         b"\xff\xfb\x01DX de W1AW:      14025.0  JA1ABC       CW 599                         "
         b"1234Z\r\n"
         b"DX de W3LPL-#:   14025.1  JA1ABC       CW 24 dB 28 WPM CQ             1236Z\r\n"
         b"DX de KM3T-2-#:   7020.1  K1ABC        CW 9 dB 22 WPM CQ              0012Z\r\n")


def cluster_cases():
    node = Node([[b"login: ", "read", SPOTS, "close"],
                 [b"login: ", "read", b"DX de W1AW:      14074.0  VK2XYZ       FT8   1240Z\r\n",
                  "hold"]])
    name = f"127.0.0.1:{node.port}"
    follow = Follow([f"cluster:{name}", "--call", "N0CALL", "--band", "20m", "--band", "12m",
                     "--json"])
    try:
        got = follow.wait_for(follow.out, lambda l: "VK2XYZ" in l, 15)
        check(got is not None, f"no line after the retry: {follow.out} {follow.err}")
        check(follow.wait_for(follow.err, lambda l: "lost, retrying" in l, 1),
              f"the loss not told: {follow.err}")
    finally:
        status = follow.end(signal.SIGTERM)
        node.stop()
    check(status == 0, f"SIGTERM: exit {status}")
    objects = [json.loads(line) for line in follow.out]
    check([(o["source"], o["id"], o["call"], o["grid"]) for o in objects] ==
          [("cluster", name, "VP2VI", "FK78"), ("cluster", name, "JA1ABC", None),
           ("cluster", name, "VK2XYZ", None)], f"the cluster's stations: {follow.out}")
    if len(objects) == 3:
        check(objects[0]["target"]["text"] == "FK78" and objects[1]["target"]["text"] ==
              "JA1ABC", f"targets: {follow.out}")
        want = json.loads(subprocess.run([qrb_path, "--home", HOME, "--json", "JA1ABC"],
                                         capture_output=True, text=True, env=ENV,
                                         cwd=folder).stdout)
        check(objects[1]["short_path"] == want["short_path"], "JA1ABC's numbers")
    check(node.received[:1] == [b"N0CALL\r\n"], f"the login: {node.received}")

    refusing = Node([[b"login: ", "read", b"Sorry N0CALL is an invalid callsign\r\n", "close"]])
    follow = Follow([f"cluster:127.0.0.1:{refusing.port}", "--call", "N0CALL"])
    try:
        status = follow.process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        status = follow.end(signal.SIGKILL)
    follow.end()
    refusing.stop()
    check(status == 1 and any("refused: Sorry N0CALL is an invalid callsign" in l
                              for l in follow.err), f"refused: {status} {follow.err}")


def taken_port():
    holder = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    holder.bind(("127.0.0.1", 0))
    port = holder.getsockname()[1]
    run = subprocess.run([qrb_path, "--home", HOME, "--follow", f"wsjtx:{port}"],
                         capture_output=True, text=True, env=ENV, cwd=folder, timeout=30)
    holder.close()
    lines = run.stderr.splitlines()
    check(run.returncode == 1 and len(lines) == 1 and f"UDP port {port}" in lines[0] and
          f"wsjtx:239.255.0.1:{port}" in lines[0] and run.stdout == "",
          f"a port taken: {run.returncode} {run.stderr!r}")


try:
    taken_port()
    cluster_cases()
    missing = peer.tools_missing("wsjtx") + [t for t in ("rotctld", "rotctl", "GeodSolve")
                                             if shutil.which(t) is None]
    if missing:
        print("WSJT-X cases left out, missing:", " ".join(missing))
    else:
        wsjtx_cases()
finally:
    shutil.rmtree(folder, ignore_errors=True)
if failures:
    sys.exit(1)
print("qrb_follow: all checks passed")
