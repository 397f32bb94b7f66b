#!/usr/bin/env python3
"""terminal_session.py TALVOREN: runs talvoren in a pseudo-terminal (80 x 25, 256 colours) in
a scratch folder seeded with the shipped data and measures what a user feels: the time from
a key to the first byte of the screen's answer, the CPU the program uses while it waits at
the menu, and its memory. Prints one line per figure."""
import fcntl
import os
import pty
import select
import shutil
import struct
import sys
import tempfile
import termios
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FORM = b"AB1CD\rSeattle\r\rWA\r47.6\r122.33\rY"


def drain(fd, seconds):
    end = time.time() + seconds
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                os.read(fd, 65536)
            except OSError:
                return


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def main():
    program = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp()
    for name in ("location.dat", "worldmap.dat"):
        shutil.copy(os.path.join(SOURCE, "data", name), work)
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.environ.update(TERM="xterm-256color", TALVOREN_DISPLAY="terminal")
        os.execv(program, [program])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    drain(fd, 1.0)
    for byte in FORM:
        os.write(fd, bytes([byte]))
        drain(fd, 0.02)
    drain(fd, 1.0)

    times = []
    for key in [b"w", b"\x7f"] * 20:
        start = time.perf_counter()
        os.write(fd, key)
        select.select([fd], [], [], 2)
        times.append((time.perf_counter() - start) * 1000)
        drain(fd, 0.05)
    times.sort()
    print(f"key to screen, text: median {times[len(times) // 2]:.2f} ms, worst {times[-1]:.2f} ms")

    os.write(fd, b"w1")
    drain(fd, 0.2)
    start = time.perf_counter()
    os.write(fd, b"\r")
    seen = b""
    while "\u2580".encode() not in seen and time.perf_counter() - start < 2:
        if select.select([fd], [], [], 2)[0]:
            seen += os.read(fd, 65536)
    print(f"key to screen, Enter to the map's first picture bytes: "
          f"{(time.perf_counter() - start) * 1000:.1f} ms")
    drain(fd, 0.3)
    os.write(fd, b"\x1b")
    drain(fd, 0.5)

    before = cpu_ticks(pid)
    drain(fd, 5.0)
    ticks = cpu_ticks(pid) - before
    print(f"CPU while idle at the menu: {ticks / os.sysconf('SC_CLK_TCK') / 5 * 100:.1f} %")
    with open(f"/proc/{pid}/status") as status:
        rss = next(line for line in status if line.startswith("VmRSS"))
    print("memory: " + " ".join(rss.split()[1:]))
    os.write(fd, b"\x1b")
    drain(fd, 0.5)
    os.waitpid(pid, 0)
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
