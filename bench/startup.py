#!/usr/bin/env python3
"""startup.py TALVOREN REPLAY: what a terminal session costs, against a C program that only
prints the menu's text, both measured in the same run.

  - start-up: from starting the program in a pseudo-terminal (answering the terminal's
    query as xterm does) to the last text of the main menu on the screen; median and
    fastest of alternating runs (the machine's other work makes single runs noisy);
  - resident memory in tmux after the map has been shown (VmRSS), and whether any SDL code
    is mapped.

Goals: start-up within 1.5x of the C program, resident memory under 5 MB, no SDL mapped."""
import os
import pty
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HOME_KEYS = "AB1CD<ENTER>Seattle<ENTER><ENTER>WA<ENTER>47.6<ENTER>122.33<ENTER>Y<ESC>"
MARKER = b"Quit"  # on the menu's last text row
RUNS = 41
DA1 = b"\x1b[c"


def station(replay, work):
    """A folder with the shipped data, a home station and its map; the menu's text rows."""
    folder = os.path.join(work, "station")
    os.mkdir(folder)
    for name in ("location.dat", "worldmap.dat"):
        shutil.copy(os.path.join(SOURCE, "data", name), folder)
    with open(os.path.join(work, "home.keys"), "w") as keys:
        keys.write(HOME_KEYS)
    subprocess.run([replay, "../home.keys", "../home"], cwd=folder, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with open(os.path.join(work, "menu.keys"), "w") as keys:
        keys.write("<ESC>")
    scratch = os.path.join(work, "scratch")
    shutil.copytree(folder, scratch)
    subprocess.run([replay, "../menu.keys", "../menu"], cwd=scratch, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with open(os.path.join(work, "menu", "0001.txt")) as frame:
        rows = frame.read().split("\n")[1:26]
    return folder, rows


def c_program(work, rows):
    """The baseline: switches to the alternate screen, prints the menu's rows, waits for a key."""
    text = "\\x1b[?1049h\\x1b[H" + "\\r\\n".join(r.replace("\\", "\\\\").replace('"', '\\"')
                                               for r in rows)
    source = os.path.join(work, "menu.c")
    with open(source, "w") as c:
        c.write('#include <stdio.h>\n#include <unistd.h>\n'
                'int main(void) { char k; fputs("' + text + '", stdout); fflush(stdout);\n'
                '  read(0, &k, 1); fputs("\\x1b[?1049l", stdout); return 0; }\n')
    program = os.path.join(work, "print-menu")
    subprocess.run(["cc", "-O2", "-o", program, source], check=True)
    return program


def start_up_ms(program, folder):
    """Milliseconds from the start of PROGRAM in a pseudo-terminal to the menu's last text."""
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.environ.update(TERM="xterm-256color", TALVOREN_DISPLAY="terminal")
        os.environ.pop("DISPLAY", None)
        os.environ.pop("WAYLAND_DISPLAY", None)
        os.environ.pop("TMUX", None)
        os.execv(program, [program])
    seen = b""
    elapsed = None
    while time.perf_counter() - start < 5:
        if not select.select([fd], [], [], 5)[0]:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        seen += chunk
        if DA1 in chunk:
            os.write(fd, b"\x1b[?62;22c")  # xterm's answer: no graphics
        if MARKER in seen:
            elapsed = (time.perf_counter() - start) * 1000
            break
    # Escape ends talvoren at its menu; the C program reads a whole line.
    os.write(fd, b"\x1b")
    time.sleep(0.1)
    try:
        os.write(fd, b"\r")
    except OSError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)
    return elapsed


def tmux_memory(program, folder, keys):
    """VmRSS in kB and the count of SDL libraries mapped, in tmux after KEYS."""
    socket = f"talvoren-bench-{os.getpid()}-{os.path.basename(program)}"
    tmux = ["tmux", "-L", socket]
    env_prefix = "env -u DISPLAY -u WAYLAND_DISPLAY TALVOREN_DISPLAY=terminal"
    subprocess.run(tmux + ["-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25",
                           "-c", folder, f"exec {env_prefix} {program}"], check=True)
    try:
        pid = int(subprocess.run(tmux + ["display", "-p", "#{pane_pid}"], check=True,
                                 capture_output=True, text=True).stdout)
        for key, wait_for in keys:
            deadline = time.time() + 10
            if key:
                subprocess.run(tmux + ["send-keys"] + key, check=True)
            while time.time() < deadline:
                pane = subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True,
                                      text=True).stdout
                if wait_for in pane:
                    break
                time.sleep(0.05)
            else:
                raise SystemExit(f"{program}: no {wait_for!r} on the screen")
        time.sleep(0.3)
        with open(f"/proc/{pid}/status") as status:
            rss = int(next(l for l in status if l.startswith("VmRSS")).split()[1])
        with open(f"/proc/{pid}/maps") as maps:
            sdl = {l.split()[-1] for l in maps if "SDL" in l or "talvoren-window" in l}
        return rss, len(sdl)
    finally:
        subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL)


def main():
    talvoren, replay = (os.path.abspath(a) for a in sys.argv[1:3])
    work = tempfile.mkdtemp()
    try:
        folder, rows = station(replay, work)
        baseline = c_program(work, rows)
        ours, theirs = [], []
        for _ in range(RUNS):
            ours.append(start_up_ms(talvoren, folder))
            theirs.append(start_up_ms(baseline, folder))
        if None in ours or None in theirs:
            raise SystemExit("a program never showed the menu")
        a, b = statistics.median(ours), statistics.median(theirs)
        print(f"start-up to the menu, median of {RUNS}: talvoren {a:.2f} ms, C program "
              f"{b:.2f} ms, ratio {a / b:.2f} (goal <= 1.5); fastest: {min(ours):.2f} ms "
              f"and {min(theirs):.2f} ms, ratio {min(ours) / min(theirs):.2f}")
        rss, sdl = tmux_memory(talvoren, folder,
                               [(None, "Quit"), (["w1"], "w1"), (["Enter"], "Miles")])
        c_rss, _ = tmux_memory(baseline, folder, [(None, "Quit")])
        print(f"resident in tmux after a map: talvoren {rss / 1024:.2f} MB (goal < 5 MB), "
              f"C program {c_rss / 1024:.2f} MB; SDL libraries mapped: {sdl}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
