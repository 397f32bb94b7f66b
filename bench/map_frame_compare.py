#!/usr/bin/env python3
"""map_frame_compare.py [TALVOREN...]: the time from Enter on the menu to the complete map frame in
a pseudo-terminal (80 x 25, 256 colours), for this tree's program against the same program at
commit e32e5b8 (before the terminal map was reworked), runs interleaved in one session each.
Builds that commit (Release) in a scratch worktree, removed again at the end; TALVOREN is this
tree's program (default build/rel/src/talvoren, built with -DCMAKE_BUILD_TYPE=Release); several
programs are measured side by side.

The frame is complete when the program has sent nothing for QUIET seconds; the time is that of
its last byte. In tmux (TALVOREN_TMUX=1) the anchor is tmux's own key-to-echo round trip: keys
go in through `tmux send-keys`, as scripts drive a pane, and the answer is read from the
attached client. The same figures with the keys typed into the client follow for comparison,
where tmux's handling of a whole frame weighs against the echo of one character."""
import os
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time

from terminal_session import FORM, SOURCE, drain

ANCHOR_COMMIT = "e32e5b8"
ROUNDS = 21
QUIET = 0.1
GOAL_PTY = 1.3
GOAL_TMUX = 1.5


def until_quiet(fd, start):
    """Reads until QUIET seconds pass without a byte; the time of the last byte, in ms."""
    last = None
    while True:
        ready, _, _ = select.select([fd], [], [], QUIET if last else 2.0)
        if not ready:
            break
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        last = time.perf_counter()
    return ((last or time.perf_counter()) - start) * 1000


class Session:
    """The program (or a command) in a pseudo-terminal of its own, in a scratch folder."""

    def __init__(self, argv, tmux_socket=None):
        self.tmux_socket = tmux_socket
        self.work = tempfile.mkdtemp()
        for name in ("location.dat", "worldmap.dat"):
            shutil.copy(os.path.join(SOURCE, "data", name), self.work)
        if tmux_socket:
            argv = ["tmux", "-L", tmux_socket, "-f", "/dev/null", "new-session",
                    "-x", "80", "-y", "25"] + argv
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(self.work)
            os.environ.update(TERM="xterm-256color", TALVOREN_DISPLAY="terminal")
            os.environ.pop("TMUX", None)
            os.execvp(argv[0], argv)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        drain(self.fd, 1.0)

    def close(self):
        try:
            os.kill(self.pid, 9)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)
        shutil.rmtree(self.work, ignore_errors=True)


def open_program(program, tmux_socket=None):
    session = Session([program], tmux_socket)
    if tmux_socket:
        subprocess.run(["tmux", "-L", tmux_socket, "set", "-sg", "escape-time", "10"],
                       check=False)
    for byte in FORM:
        os.write(session.fd, bytes([byte]))
        drain(session.fd, 0.02)
    drain(session.fd, 1.0)
    return session


# Keys as `tmux send-keys` names them.
KEY_NAMES = {b"\r": "Enter", b"x": "x"}


def answer_time(session, key, undo, settle, send_keys=False):
    """The time from `key` to the last byte of its answer; `undo` then takes it back."""
    start = time.perf_counter()
    if send_keys:
        subprocess.run(["tmux", "-L", session.tmux_socket, "send-keys", KEY_NAMES[key]],
                       check=True)
    else:
        os.write(session.fd, key)
    elapsed = until_quiet(session.fd, start)
    os.write(session.fd, undo)
    drain(session.fd, settle)
    return elapsed


def map_frame(session, send_keys=False):
    os.write(session.fd, b"w1")
    drain(session.fd, 0.2)
    return answer_time(session, b"\r", b"\x1b", 0.3, send_keys)


def echo_round_trip(session, send_keys=False):
    return answer_time(session, b"x", b"\x7f", 0.05, send_keys)


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def build_anchor(scratch):
    tree = os.path.join(scratch, "tree")
    subprocess.run(["git", "-C", SOURCE, "worktree", "add", "--detach", tree, ANCHOR_COMMIT],
                   check=True, stdout=subprocess.DEVNULL)
    build = os.path.join(scratch, "build")
    subprocess.run(["cmake", "-S", tree, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                    "-DTALVOREN_BUILD_BENCH=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j4", "--target", "talvoren"], check=True,
                   stdout=subprocess.DEVNULL)
    for place in (os.path.join(build, "src", "talvoren"), os.path.join(build, "talvoren")):
        if os.path.isfile(place):
            return place
    raise SystemExit(f"no talvoren built at {ANCHOR_COMMIT}")


def main():
    programs = [os.path.abspath(p) for p in sys.argv[1:]] or [
        os.path.join(SOURCE, "build", "rel", "src", "talvoren")]
    for program in programs:
        if not os.path.isfile(program):
            raise SystemExit(f"no program at {program}")
    in_tmux = os.environ.get("TALVOREN_TMUX") == "1"
    scratch = tempfile.mkdtemp()
    socket = f"talvoren-bench-{os.getpid()}"
    sockets = []
    try:
        if in_tmux:
            sockets = [f"{socket}-{k}" for k in range(len(programs) + 1)]
            sessions = [open_program(p, s) for p, s in zip(programs, sockets)]
            anchor = Session(["cat"], sockets[-1])
        else:
            sessions = [open_program(p) for p in programs]
            anchor = open_program(build_anchor(scratch))
        # Through send-keys (the measure the goal is set for), then typed into the client.
        ways = [True, False] if in_tmux else [False]
        times = {way: [[] for _ in programs] for way in ways}
        anchor_times = {way: [] for way in ways}
        for _ in range(ROUNDS):
            for way in ways:
                for session, spent in zip(sessions, times[way]):
                    spent.append(map_frame(session, way))
                anchor_times[way].append(echo_round_trip(anchor, way) if in_tmux
                                         else map_frame(anchor))
        for session in sessions + [anchor]:
            session.close()
        for way in ways:
            anchor_ms = median(anchor_times[way])
            how = (" (keys by tmux send-keys)" if way else " (keys typed into the client)"
                   ) if in_tmux else ""
            what = "tmux's key-to-echo round trip" if in_tmux else f"the program at {ANCHOR_COMMIT}"
            print(f"anchor, {what}{how}: median {anchor_ms:.2f} ms")
            for program, spent in zip(programs, times[way]):
                ms = median(spent)
                goal = (f", goal <= {GOAL_TMUX}" if way else ", for comparison") if in_tmux \
                    else f", goal <= {GOAL_PTY}"
                print(f"{program}: Enter on the menu to the complete map frame"
                      f"{' in tmux' if in_tmux else ''}{how}: median {ms:.2f} ms, "
                      f"ratio {ms / anchor_ms:.2f}{goal}")
    finally:
        for name in sockets:
            subprocess.run(["tmux", "-L", name, "kill-server"], check=False,
                           stderr=subprocess.DEVNULL)
        if os.path.isdir(os.path.join(scratch, "tree")):
            subprocess.run(["git", "-C", SOURCE, "worktree", "remove", "--force",
                            os.path.join(scratch, "tree")], check=False)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
