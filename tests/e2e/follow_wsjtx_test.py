#!/usr/bin/env python3
"""follow_wsjtx_test.py PROBE SOURCE_DIR: the follower (PROBE, tests/follow/follow_probe.cpp)
against a real WSJT-X under Xvfb, both on 127.0.0.1 at a UDP port picked here.

WSJT-X gets a fresh configuration that sends to the probe and takes requests; the test
drives it with Configure sent to the port of the one UDP socket it holds (found by its pid),
and ends it with Close. Checks that the probe reports exactly the stations set: a call
without a grid and the grid later, a call with its grid, a call set one letter at a time
150 ms apart (one station), a second instance (--rig-name=B) followed once its call
settles and reported silent after it is killed by its pid, and Close. Every wait is bounded;
every process is ended by its pid.
"""
import os
import socket
import subprocess
import sys
import threading
import time

probe_path, source = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(source, "tests", "follow"))
import wsjtx_peer as peer  # noqa: E402

missing = peer.tools_missing("wsjtx")
if missing:
    print("missing:", " ".join(missing))
    sys.exit(77)

SILENCE_MS = 20000  # more than one heartbeat period of 15 s
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


class Probe:
    """The probe's process and the lines it printed, read by a thread as they come."""

    def __init__(self, port):
        self.process = subprocess.Popen(
            [probe_path, f"wsjtx:{port}", "1500", str(SILENCE_MS), "120"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.lines = []
        self.arrived = threading.Condition()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        for line in self.process.stdout:
            with self.arrived:
                self.lines.append(line.rstrip("\n").replace("\t", " | "))
                self.arrived.notify_all()

    def wait_for(self, line, seconds):
        """True once `line` has been printed, within `seconds`."""
        end = time.monotonic() + seconds
        with self.arrived:
            while line not in self.lines:
                left = end - time.monotonic()
                if left <= 0:
                    return False
                self.arrived.wait(left)
        return True

    def stop(self):
        """Ends the probe by the end of its input, or by its pid when it does not end."""
        self.process.stdin.close()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.thread.join(timeout=5)


def step(probe, line, seconds, what):
    ok = probe.wait_for(line, seconds)
    check(ok, f"{what}: no {line!r} within {seconds} s; got {probe.lines}")
    return ok


port = peer.free_udp_port()
probe = Probe(port)
sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sender.bind(("127.0.0.1", 0))
peers = []
try:
    if not step(probe, f"listening 127.0.0.1:{port}", 10, "probe start"):
        sys.exit(1)
    a = peer.Peer("wsjtx", port)
    peers.append(a)
    a_port = a.udp_port(20)
    check(a_port is not None, "WSJT-X holds no UDP socket")
    if a_port is None:
        sys.exit(1)

    def configure(to_port, ident, call="", grid=""):
        sender.sendto(peer.configure(ident, call, grid), ("127.0.0.1", to_port))

    # Let the start-up burst pass; its DX call is empty and settles nothing.
    time.sleep(3)
    configure(a_port, "WSJT-X", "JA1ABC")
    step(probe, "WSJT-X | settled JA1ABC | followed", 6, "a call without a grid")
    configure(a_port, "WSJT-X", "", "PM95")
    step(probe, "WSJT-X | refined JA1ABC PM95 | followed", 6, "its grid later")
    configure(a_port, "WSJT-X", "W1AW", "FN31")
    step(probe, "WSJT-X | settled W1AW FN31 | followed", 6, "a call with its grid")
    for typed in ("K", "K1", "K1A", "K1AB", "K1ABC"):
        configure(a_port, "WSJT-X", typed)
        time.sleep(0.15)
    step(probe, "WSJT-X | settled K1ABC | followed", 6, "a call one letter at a time")

    b = peer.Peer("wsjtx", port, rig_name="B")
    peers.append(b)
    b_port = b.udp_port(20)
    check(b_port is not None, "WSJT-X - B holds no UDP socket")
    if b_port is not None:
        time.sleep(3)
        configure(b_port, "WSJT-X - B", "VK2XYZ")
        step(probe, "WSJT-X - B | settled VK2XYZ | followed", 6, "a second instance")
        b.kill()
        step(probe, "WSJT-X - B | silent", SILENCE_MS / 1000 + 10, "the second one killed")

    sender.sendto(peer.close("WSJT-X"), ("127.0.0.1", a_port))
    step(probe, "WSJT-X | closed", 10, "Close")
    check(a.wait(10), "WSJT-X did not end after Close")
finally:
    for p in peers:
        p.stop()
    probe.stop()
    sender.close()

expected = [
    f"listening 127.0.0.1:{port}",
    "WSJT-X | settled JA1ABC | followed",
    "WSJT-X | refined JA1ABC PM95 | followed",
    "WSJT-X | settled W1AW FN31 | followed",
    "WSJT-X | settled K1ABC | followed",
    "WSJT-X - B | settled VK2XYZ | followed",
    "WSJT-X - B | silent",
    "WSJT-X | closed",
]
# Nothing but these: no partial call, no repeat, no station from the start-up burst.
check(probe.lines[:-1] == expected, f"the events were {probe.lines}")
check(probe.lines[-1:] and probe.lines[-1].startswith("datagrams ") and
      probe.lines[-1].endswith(" bad 0"), f"the probe's counts: {probe.lines[-1:]}")
print("\n".join(probe.lines))
if failures:
    sys.exit(1)
print("follow_wsjtx: all checks passed")
