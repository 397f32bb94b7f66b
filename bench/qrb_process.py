#!/usr/bin/env python3
"""qrb_process.py TALVOREN_QRB: what whole talvoren-qrb runs cost in CPU time (user and
system, of the process), each row against its anchor measured in the same run, from a folder
with the shipped location.dat and cty.dat and a home given as coordinates:

  - one callsign that only cty.dat resolves, against GeographicLib's GeodSolve answering one
    line (goal: ratio at most 1.5);
  - a coordinate target with cty.dat in the folder, against the same without it: a run that
    needs no callsign does not pay for the country file (goal: ratio at most 1.1);
  - 10,000 callsign targets in one run, against 10,000 coordinate targets (goal: at most 1.5).

Each figure is the median of alternating runs; the machine's other work makes single runs
noisy. GeodSolve comes from Debian's geographiclib-tools, installed when missing."""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HOME = ["--home", "47.6N 122.33W"]
RUNS = 31


def cpu_ms(argv, cwd, stdin_text=None):
    """CPU time of one run of argv, in milliseconds, with the files of cwd alone."""
    env = dict(os.environ, TALVOREN_HOME=cwd, TALVOREN_SHIPPED_DATA="off")
    process = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if stdin_text is not None:
        process.stdin.write(stdin_text.encode())
    process.stdin.close()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode not in (0, 1):
        sys.exit(f"{argv[0]} failed with status {process.returncode}")
    return (usage.ru_utime + usage.ru_stime) * 1000.0


def row(name, goal, ours, anchor, anchor_name):
    """Alternating runs of both; prints and returns whether the goal is met."""
    ours_ms, anchor_ms = [], []
    for _ in range(RUNS):
        ours_ms.append(ours())
        anchor_ms.append(anchor())
    a, b = statistics.median(ours_ms), statistics.median(anchor_ms)
    ratio = a / b if b > 0 else float("inf")
    print(f"{name}: {a:.2f} ms CPU; {anchor_name}: {b:.2f} ms; ratio {ratio:.2f}, "
          f"goal <= {goal} {'met' if ratio <= goal else 'NOT MET'}")
    return ratio <= goal


def callsigns(count):
    """Calls of many entities, the same every run: alias prefixes of cty.dat with a digit and
    a suffix."""
    prefixes = []
    with open(os.path.join(SOURCE, "data", "sources", "cty.dat"), encoding="latin-1") as f:
        for block in f.read().split(";"):
            fields = block.split(":")
            if len(fields) >= 9:
                prefix = fields[7].strip().lstrip("*").split("/")[0]
                if prefix.isalnum():
                    prefixes.append(prefix.upper())
    rng = random.Random(1)
    calls = []
    for _ in range(count):
        prefix = rng.choice(prefixes)
        digit = "" if prefix[-1].isdigit() else str(rng.randrange(10))
        calls.append(prefix + digit + "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                              for _ in range(rng.randrange(1, 4))))
    return calls


def main():
    qrb = os.path.abspath(sys.argv[1])
    if subprocess.run([os.path.join(SOURCE, "tools", "ensure-packages.sh"),
                       "geographiclib-tools"]).returncode != 0:
        sys.exit("GeodSolve is missing")
    with tempfile.TemporaryDirectory() as work:
        with_cty = os.path.join(work, "with")
        without = os.path.join(work, "without")
        for folder in (with_cty, without):
            os.mkdir(folder)
            shutil.copy(os.path.join(SOURCE, "data", "location.dat"), folder)
        shutil.copy(os.path.join(SOURCE, "data", "sources", "cty.dat"), with_cty)
        calls = callsigns(10000)
        rng = random.Random(2)
        places = [f"{rng.uniform(-89, 89):.3f},{rng.uniform(-179, 179):.3f}"
                  for _ in range(10000)]
        met = [
            row("talvoren-qrb with one callsign", 1.5,
                lambda: cpu_ms([qrb] + HOME + ["JA1ABC"], with_cty),
                lambda: cpu_ms(["GeodSolve", "-i"], with_cty, "47.6 -122.33 35.7 139.7\n"),
                "GeodSolve with one line"),
            row("talvoren-qrb start-up with cty.dat, a coordinate target", 1.1,
                lambda: cpu_ms([qrb] + HOME + ["35.7N 139.7E"], with_cty),
                lambda: cpu_ms([qrb] + HOME + ["35.7N 139.7E"], without),
                "the same without cty.dat"),
            row("10,000 callsign targets in one run", 1.5,
                lambda: cpu_ms([qrb] + HOME + calls, with_cty),
                lambda: cpu_ms([qrb] + HOME + places, with_cty),
                "10,000 coordinate targets"),
        ]
    return 0 if all(met) else 1


sys.exit(main())
