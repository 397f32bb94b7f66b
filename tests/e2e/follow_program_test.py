#!/usr/bin/env python3
"""follow_program_test.py TALVOREN REPLAY SOURCE_DIR: talvoren in 80 x 24 tmux panes, from
Seattle, with cty.dat in its folder. Typing JA1ABC and Enter gives a map and a title; with
TALVOREN_FOLLOW=wsjtx:PORT and a real WSJT-X under Xvfb sending to that port, the program
waiting on its menu shows the same map cell for cell once WSJT-X's DX call is set to JA1ABC
(by Configure), with the title followed by " | following WSJT-X: JA1ABC". A wrong value
leaves following off: the title says so, the farewell gives the reason, the exit status is
0. Every wait is bounded; WSJT-X, Xvfb and tmux are ended by their pids or their server.
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

talvoren, replay, source = sys.argv[1:4]
sys.path.insert(0, os.path.join(source, "tests", "follow"))
import wsjtx_peer as peer  # noqa: E402

missing = peer.tools_missing("wsjtx") + [t for t in ("tmux",) if shutil.which(t) is None]
if missing:
    print("missing:", " ".join(missing))
    sys.exit(77)

work = tempfile.mkdtemp(prefix="talvoren-follow-")
sock = f"talvoren-follow-{os.getpid()}"
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def tmux(*args):
    return subprocess.run(["tmux", "-L", sock, *args], capture_output=True, text=True,
                          timeout=20).stdout


def folder(name):
    """A folder of its own for each pane (one program a folder), with the home station."""
    path = os.path.join(work, name)
    os.makedirs(path)
    for f in ("data/location.dat", "data/worldmap.dat", "data/sources/cty.dat"):
        shutil.copy(os.path.join(source, f), path)
    for f in ("HOMEQTH.DAT", "map.grf"):
        shutil.copy(os.path.join(work, "home", f), path)
    return path


def start(name, env=""):
    path = folder(name)
    tmux("-f", "/dev/null", "new-session", "-d", "-s", name, "-x", "80", "-y", "24", "-c", path,
         f"TALVOREN_DISPLAY=terminal {env} '{talvoren}'; echo \"exit status $?\"; sleep 60")


def screen(name):
    return tmux("capture-pane", "-p", "-t", name)


def wait_for(name, text, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if text in screen(name):
            return True
        time.sleep(0.1)
    return False


def title(name):
    return tmux("display", "-p", "-t", name, "#{pane_title}").strip()


def settled_map(name):
    """The pane's cells once they stopped changing."""
    last = None
    for _ in range(50):
        now = tmux("capture-pane", "-p", "-e", "-t", name)
        if now == last:
            return now
        last = now
        time.sleep(0.2)
    return last


wsjtx = None
sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sender.bind(("127.0.0.1", 0))
try:
    home = os.path.join(work, "home")
    os.makedirs(home)
    for f in ("data/location.dat", "data/worldmap.dat"):
        shutil.copy(os.path.join(source, f), home)
    with open(os.path.join(work, "home.keys"), "w") as keys:
        keys.write("AB1CD<ENTER>Seattle<ENTER><ENTER>WA<ENTER>47.6<ENTER>122.33<ENTER>Y<ESC>")
    subprocess.run([replay, "../home.keys", "frames"], cwd=home, stdout=subprocess.DEVNULL,
                   timeout=60, check=True)

    # Typed.
    start("typed")
    check(wait_for("typed", "Please Enter DX", 10), "the menu without following")
    tmux("send-keys", "-t", "typed", "-l", "JA1ABC")
    tmux("send-keys", "-t", "typed", "Enter")
    check(wait_for("typed", " Miles", 10), "no map after typing JA1ABC")
    typed_map, typed_title = settled_map("typed"), title("typed")
    print("typed:", typed_title)
    check(typed_title.startswith("Talvoren: JA"), f"the typed map's title is {typed_title!r}")

    # Followed.
    port = peer.free_udp_port()
    start("followed", f"TALVOREN_FOLLOW=wsjtx:{port}")
    check(wait_for("followed", "Please Enter DX", 10), "the menu with following")
    check(title("followed") == "Talvoren: main menu | following WSJT-X",
          f"the menu's title is {title('followed')!r}")
    wsjtx = peer.Peer("wsjtx", port)
    wsjtx_port = wsjtx.udp_port(20)
    check(wsjtx_port is not None, "WSJT-X holds no UDP socket")
    if wsjtx_port is not None:
        time.sleep(3)  # its start-up burst, whose DX call is empty
        sender.sendto(peer.configure("WSJT-X", "JA1ABC"), ("127.0.0.1", wsjtx_port))
        check(wait_for("followed", " Miles", 15), "no map after WSJT-X's DX call JA1ABC")
        followed_map, followed_title = settled_map("followed"), title("followed")
        print("followed:", followed_title)
        check(followed_map == typed_map, "the followed map's cells differ from the typed one's")
        check(followed_title == typed_title + " | following WSJT-X: JA1ABC",
              f"the followed title is {followed_title!r}")
    tmux("send-keys", "-t", "followed", "Escape")
    check(wait_for("followed", "Please Enter DX", 10), "Escape on the followed map")
    tmux("send-keys", "-t", "followed", "Escape")
    check(wait_for("followed", "exit status 0", 10), "the followed session did not end with 0")

    # A wrong value and a port already taken.
    taken = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    taken.bind(("127.0.0.1", 0))
    for name, word, farewell in (
            ("wrong", "wsjtx:99999", "following: off, TALVOREN_FOLLOW the UDP port must be"),
            ("taken", f"wsjtx:{taken.getsockname()[1]}", "following: off, TALVOREN_FOLLOW UDP port")):
        start(name, f"TALVOREN_FOLLOW={word}")
        check(wait_for(name, "Please Enter DX", 10), f"the menu with {word}")
        seen = title(name)
        check(seen.startswith("Talvoren: main menu | following: off ("), f"{word}: title {seen!r}")
        tmux("send-keys", "-t", name, "Escape")
        check(wait_for(name, "exit status 0", 10), f"{word}: the session did not end with 0")
        check(farewell in screen(name), f"{word}: the farewell: {screen(name)!r}")
    taken.close()
finally:
    if wsjtx is not None:
        wsjtx.stop()
    sender.close()
    subprocess.run(["tmux", "-L", sock, "kill-server"], capture_output=True, timeout=20)
    shutil.rmtree(work, ignore_errors=True)

print("FAILED" if failures else "ok")
sys.exit(1 if failures else 0)
