"""Hamlib's dummy rotator as a test peer: rotctld on 127.0.0.1 at a free port, and its
azimuth read back with rotctl."""
import socket
import subprocess
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_rotctld():
    """rotctld with the dummy rotator, taking connections: its process and its port."""
    port = free_port()
    rotctld = subprocess.Popen(["rotctld", "-m", "1", "-T", "127.0.0.1", "-t", str(port)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(250):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            break
        except OSError:
            time.sleep(0.02)
    return rotctld, port


def azimuth_near(port, expected, seconds=60, tolerance=0.5):
    """The rotator's azimuth once it is within `tolerance` degrees of `expected`, or where it
    is after `seconds` (the dummy turns 6 degrees a second); None when it says none."""
    azimuth = None
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        p = subprocess.run(["rotctl", "-m", "2", "-r", f"127.0.0.1:{port}", "p"],
                           capture_output=True, text=True, timeout=10)
        try:
            azimuth = float(p.stdout.split()[0])
        except (IndexError, ValueError):
            azimuth = None
        if azimuth is not None and abs(azimuth - expected) < tolerance:
            break
        time.sleep(0.5)
    return azimuth
