#!/usr/bin/env python3
"""rotator_test.py REPLAY SOURCE_DIR QRB: whole sessions through the replay tool with
TALVOREN_ROTATOR set, against Hamlib's rotctld (dummy rotator; also for an antenna at an angle
that works both ways), a refused port, a listener that accepts and never answers and peers
that send without end, all on 127.0.0.1 at ports picked here; and talvoren-qrb --turn against
the peers that send without end.

Checks that the rotator ends on the second result's bearing (W1 Boston from Seattle, 79
degrees), that every frame is byte for byte the frame of the same keys without a rotator,
that the farewell gains the rotator's line only when it failed, that no session without the
setting loads Hamlib, and that no key waits on the rotator: the time from one frame to the
next is logged, and a frame held up by Hamlib (2 s a try on a silent peer) fails the test.
talvoren-qrb --turn ends within seconds on a peer that sends without end, as on any rotator
it cannot reach.
"""
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

replay, source, qrb = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, os.path.join(source, "tests", "e2e"))
from rotctld_peer import azimuth_near, free_port, start_rotctld  # noqa: E402
for tool in ("rotctld", "rotctl", "geod"):
    if shutil.which(tool) is None:
        print(f"{tool} is missing")
        sys.exit(77)

FAREWELL = "73 from Q3VEX...Please notify me of any unexplained errors or problems.\n"
FORM = "AB1CD<ENTER>Seattle<ENTER><ENTER>WA<ENTER>47.6<ENTER>122.33<ENTER>Y"
# W0 Denver, then the next match W1 Boston; Escape to the menu, Escape out.
KEYS = "w<ENTER> <ESC><ESC>"
# A frame held up this long waited on the rotator: Hamlib's own timeout is 2000 ms.
HELD_UP_MS = 1000
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def streaming_peer(text):
    """A streaming peer's process and its address."""
    peer = subprocess.Popen(
        [sys.executable, os.path.join(source, "tests", "e2e", "rotator_streaming_peer.py"), text],
        stdout=subprocess.PIPE, text=True)
    return peer, "127.0.0.1:" + peer.stdout.readline().strip()


def boston_bearing():
    # PROJ's geod on a sphere, from the home station to W1's coordinates in whole minutes as
    # the program takes them (42 21.5 N, 71 3.6 W round to 42 22, 71 4).
    out = subprocess.run(["geod", "+R=6371000", "-I", "-f", "%.4f"], check=True, text=True,
                         capture_output=True, input="47.6 -122.33 42.36667 -71.06667\n").stdout
    return float(out.split()[0])


def session(folder, keys, rotator=None, extra_env=None):
    """Runs the replay in a copy of `folder`; returns (stdout, stderr, frames, seconds, folder)."""
    work = tempfile.mkdtemp(dir=base)
    for name in os.listdir(folder):
        shutil.copy(os.path.join(folder, name), work)
    with open(os.path.join(work, "keys.txt"), "w") as f:
        f.write(keys)
    env = dict(os.environ)
    for name in ("TALVOREN_ROTATOR", "TALVOREN_ROTATOR_OFFSET", "TALVOREN_ROTATOR_BIDIRECTIONAL"):
        env.pop(name, None)
    if rotator is not None:
        env["TALVOREN_ROTATOR"] = rotator
    env.update(extra_env or {})
    start = time.monotonic()
    run = subprocess.run([replay, "keys.txt", "frames"], cwd=work, env=env, text=True,
                         capture_output=True, timeout=60)
    seconds = time.monotonic() - start
    check(run.returncode == 0, f"replay status {run.returncode}: {run.stderr[-300:]}")
    frames_dir = os.path.join(work, "frames")
    frames = []
    for name in sorted(os.listdir(frames_dir)):
        path = os.path.join(frames_dir, name)
        with open(path, "rb") as f:
            frames.append((name, f.read(), os.stat(path).st_mtime_ns))
    return run.stdout, run.stderr, frames, seconds, work


def key_to_frame_ms(frames):
    stamps = [m for _, _, m in frames]
    return [(b - a) / 1e6 for a, b in zip(stamps, stamps[1:])]


def report(label, frames, seconds):
    gaps = key_to_frame_ms(frames)
    print(f"{label}: key to frame " + " ".join(f"{g:.1f}" for g in gaps) + " ms")
    print(f"{label}: key to frame max {max(gaps):.1f} ms, median {statistics.median(gaps):.1f} ms"
          f" over {len(gaps)} keys; whole session {seconds * 1000:.0f} ms")
    return gaps


def same_frames(label, frames, reference):
    check([(n, b) for n, b, _ in frames] == [(n, b) for n, b, _ in reference],
          f"{label}: frames differ from the session without a rotator")


base = tempfile.mkdtemp()
try:
    # The first start, once: home station in Seattle, the map rendered.
    seed = os.path.join(base, "seed")
    os.mkdir(seed)
    for name in ("location.dat", "worldmap.dat"):
        shutil.copy(os.path.join(source, "data", name), seed)
    _, _, _, _, first = session(seed, FORM + "<ESC>")
    ready = os.path.join(base, "ready")
    os.mkdir(ready)
    for name in ("location.dat", "worldmap.dat", "HOMEQTH.DAT", "map.grf"):
        shutil.copy(os.path.join(first, name), ready)

    out, err, plain, seconds, _ = session(ready, KEYS, extra_env={"LD_DEBUG": "files"})
    check(out == FAREWELL, f"farewell without a rotator: {out!r}")
    check("libhamlib" not in err, "a session without TALVOREN_ROTATOR loaded Hamlib")
    check("talvoren-rotator" not in err, "a session without TALVOREN_ROTATOR loaded the module")
    report("no rotator", plain, seconds)
    check([n for n, _, _ in plain][-3:] == ["0003.png", "0004.png", "0005.txt"],
          f"two maps expected: {[n for n, _, _ in plain]}")

    # rotctld with the dummy rotator: ends on W1's bearing.
    rotctld, port = start_rotctld()
    try:
        out, err, frames, seconds, _ = session(ready, KEYS, f"-m 2 -r 127.0.0.1:{port}",
                                               {"LD_DEBUG": "files"})
        check(out == FAREWELL, f"farewell with rotctld: {out!r}")
        check("libhamlib" in err, "the rotator session did not load Hamlib")
        same_frames("rotctld", frames, plain)
        report("rotctld", frames, seconds)
        expected = boston_bearing()
        azimuth = azimuth_near(port, expected)
        print(f"rotctld: rotator at {azimuth}, W1 Boston lies at {expected:.2f} degrees")
        check(azimuth is not None and abs(azimuth - expected) < 0.5,
              f"the rotator is at {azimuth}, not at {expected:.2f}")
    finally:
        rotctld.kill()
        rotctld.wait()

    # An antenna that works both ways, mounted 120 degrees anticlockwise of the reading: W1's
    # bearing is the rotator's 199, or 19 the other way round, the shorter turn from 0. The
    # frames stay those without a rotator.
    rotctld, port = start_rotctld()
    try:
        out, _, frames, _, _ = session(ready, KEYS, f"-m 2 -r 127.0.0.1:{port}",
                                       {"TALVOREN_ROTATOR_OFFSET": "-120",
                                        "TALVOREN_ROTATOR_BIDIRECTIONAL": "1"})
        check(out == FAREWELL, f"farewell with an antenna both ways: {out!r}")
        same_frames("antenna both ways", frames, plain)
        expected = boston_bearing() + 120 - 180
        azimuth = azimuth_near(port, expected)
        print(f"rotctld: rotator at {azimuth} for an antenna both ways at -120 degrees, "
              f"expected {expected:.2f}")
        check(azimuth is not None and abs(azimuth - expected) < 0.5,
              f"the rotator is at {azimuth}, not at {expected:.2f} (antenna both ways)")
    finally:
        rotctld.kill()
        rotctld.wait()

    # A refused port: the same frames, and the farewell says the rotator failed.
    with socket.socket() as refused:
        refused.bind(("127.0.0.1", 0))
        address = "127.0.0.1:%d" % refused.getsockname()[1]
        out, _, frames, seconds, _ = session(ready, KEYS, f"-m 2 -r {address}")
    check(out == FAREWELL + "rotator: not reachable during this run (Connection refused)\n",
          f"farewell with a refused port: {out!r}")
    same_frames("refused port", frames, plain)
    gaps = report("refused port", frames, seconds)
    check(max(gaps) < HELD_UP_MS, "a key waited on a refused port")

    # A listener that accepts and never answers: no key waits for it.
    with socket.socket() as silent:
        silent.bind(("127.0.0.1", 0))
        silent.listen(16)
        address = "127.0.0.1:%d" % silent.getsockname()[1]
        out, _, frames, seconds, _ = session(ready, KEYS + "", f"-m 2 -r {address}")
    check(out.startswith(FAREWELL), f"farewell with a silent peer: {out!r}")
    same_frames("silent peer", frames, plain)
    gaps = report("silent peer", frames, seconds)
    check(max(gaps) < HELD_UP_MS, "a key waited on a peer that never answers")
    check(seconds < 1.0, "leaving waited on a peer that never answers")

    # A peer that sends without end (Hamlib reads an endless state dump when it opens): the
    # same frames, and no key waits for it. The farewell's line is checked where the session
    # lasts long enough to see it (rotator_flood_title_test.sh).
    peer, address = streaming_peer(r"1\n")
    try:
        out, _, frames, seconds, _ = session(ready, KEYS, f"-m 2 -r {address}")
    finally:
        peer.kill()
        peer.wait()
    check(out.startswith(FAREWELL), f"farewell with a peer that sends without end: {out!r}")
    same_frames("streaming peer", frames, plain)
    gaps = report("streaming peer", frames, seconds)
    check(max(gaps) < HELD_UP_MS, "a key waited on a peer that sends without end")

    # talvoren-qrb --turn ends at once, as for any rotator it cannot reach: lines without end
    # (read before each command) and a state dump without end.
    for text in (r"y\n", r"1\n"):
        peer, address = streaming_peer(text)
        try:
            env = dict(os.environ, TALVOREN_ROTATOR=f"-m 2 -r {address}")
            start = time.monotonic()
            try:
                run = subprocess.run([qrb, "--home", "0 0", "--turn", "sp", "10 1"], env=env,
                                     capture_output=True, text=True, timeout=30)
                status, err = run.returncode, run.stderr
            except subprocess.TimeoutExpired as e:
                status, err = None, (e.stderr or b"").decode(errors="replace")
            seconds = time.monotonic() - start
        finally:
            peer.kill()
            peer.wait()
        print(f"talvoren-qrb --turn, peer sending {text}: status {status} in {seconds:.1f} s")
        check(status == 1, f"talvoren-qrb --turn with a peer sending {text}: status {status}")
        check("talvoren-qrb: --turn: rotator: not reachable (" in err,
              f"talvoren-qrb --turn with a peer sending {text} said {err[-300:]!r}")
        check(seconds < 10, f"talvoren-qrb --turn took {seconds:.1f} s on a peer sending {text}")

    # A bad setting: the rotator stays off, and the farewell says why.
    out, err, frames, _, _ = session(ready, KEYS, "-m two", {"LD_DEBUG": "files"})
    check(out == FAREWELL + 'rotator: off, TALVOREN_ROTATOR -m needs a model number, not "two"\n',
          f"farewell with a bad setting: {out!r}")
    check("libhamlib" not in err, "a bad setting loaded Hamlib")
    same_frames("bad setting", frames, plain)
    out, err, frames, _, _ = session(ready, KEYS, "-m 2 -r 127.0.0.1:4533",
                                     {"LD_DEBUG": "files", "TALVOREN_ROTATOR_OFFSET": "east"})
    check(out == FAREWELL + "rotator: off, TALVOREN_ROTATOR_OFFSET needs degrees (such as 30 or "
          '-12.5), not "east"\n', f"farewell with a bad offset: {out!r}")
    check("libhamlib" not in err, "a bad offset loaded Hamlib")
    same_frames("bad offset", frames, plain)
finally:
    shutil.rmtree(base, ignore_errors=True)

if failures:
    sys.exit(1)
print("rotator sessions pass")
