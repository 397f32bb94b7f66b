"""WSJT-X and JTDX as peers of the follower: each on a virtual X server of its own, with a
fresh configuration that sends its datagrams to a port of ours on 127.0.0.1 and obeys the
requests it gets back (Configure, Replay, Close), and the well-formed datagrams to send it.

Only well-formed datagrams are ever sent: one WSJT-X cannot parse opens a modal dialog.
Requests go to the source port of the program's own datagrams, learnt from the first one.
"""
import os
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import threading
import time

MAGIC = 0xADBCCBDA
HEARTBEAT, STATUS, DECODE, CLEAR, QSO_LOGGED, CLOSE, REPLAY, CONFIGURE = 0, 1, 2, 3, 5, 6, 7, 15
NO_CHANGE = 0xFFFFFFFF  # a quint32 field of Configure that changes nothing


def utf8(text):
    """A QByteArray: its length, then its bytes; None is the null array."""
    if text is None:
        return struct.pack(">I", 0xFFFFFFFF)
    data = text.encode()
    return struct.pack(">I", len(data)) + data


def message(kind, ident, body=b"", schema=2):
    return struct.pack(">III", MAGIC, schema, kind) + utf8(ident) + body


def heartbeat(ident, max_schema=3, version="2.6.1", revision=""):
    return message(HEARTBEAT, ident, struct.pack(">I", max_schema) + utf8(version) + utf8(revision),
                   schema=3)


def configure(ident, dx_call="", dx_grid=""):
    """Configure with every field left as it is but the DX call and grid (empty: no change)."""
    body = (utf8("") + struct.pack(">I", NO_CHANGE) + utf8("") + b"\x00" +
            struct.pack(">II", NO_CHANGE, NO_CHANGE) + utf8(dx_call) + utf8(dx_grid) + b"\x00")
    return message(CONFIGURE, ident, body)


def replay(ident):
    return message(REPLAY, ident)


def close(ident):
    return message(CLOSE, ident)


def kind_of(datagram):
    return struct.unpack(">I", datagram[8:12])[0] if len(datagram) >= 12 else None


def free_udp_port():
    """A UDP port of 127.0.0.1 that was free a moment ago."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def tools_missing(program):
    return [t for t in (program, "Xvfb") if shutil.which(t) is None]


class Peer:
    """One WSJT-X or JTDX process on its own X server, sending to `port` on 127.0.0.1.

    Ended by its pid (and its X server by its own) when the `with` block ends or stop() is
    called; a process that outlives SIGTERM by two seconds is killed.
    """

    def __init__(self, program, port, my_call="DL1ABC", my_grid="JO62", rig_name=None,
                 accept_requests=True):
        self.program = program
        self.folder = tempfile.mkdtemp(prefix=f"{program}-peer-")
        config = os.path.join(self.folder, "config")
        runtime = os.path.join(self.folder, "runtime")
        scratch = os.path.join(self.folder, "tmp")
        os.makedirs(config)
        os.makedirs(runtime, mode=0o700)
        os.makedirs(scratch)
        ini = "JTDX.ini" if program == "jtdx" else "WSJT-X.ini"
        if rig_name:
            ini = ini.replace(".ini", f" - {rig_name}.ini")
        with open(os.path.join(config, ini), "w") as f:
            f.write("[Configuration]\n"
                    f"MyCall={my_call}\nMyGrid={my_grid}\n"
                    f"UDPServer=127.0.0.1\nUDPServerPort={port}\n"
                    f"AcceptUDPRequests={'true' if accept_requests else 'false'}\n")
        self.xvfb = None
        self.process = None
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0",
             "1280x1024x24"], pass_fds=[write_end], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        display = os.read(read_end, 16).decode().strip()
        os.close(read_end)
        env = dict(os.environ, DISPLAY=":" + display, HOME=self.folder, XDG_CONFIG_HOME=config,
                   XDG_DATA_HOME=os.path.join(self.folder, "data"), XDG_RUNTIME_DIR=runtime,
                   TMPDIR=scratch)
        self.display = ":" + display
        self.env = env
        command = [program] + ([f"--rig-name={rig_name}"] if rig_name else [])
        with open(os.path.join(self.folder, "output.log"), "w") as log:
            # A session of its own, so that its decoder process ends with it.
            self.process = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT,
                                            stdin=subprocess.DEVNULL, start_new_session=True)
        self.pid = self.process.pid

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def kill(self):
        """Ends the program at once, as a crash would: it sends nothing more."""
        self._signal_group(signal.SIGKILL)
        self.process.wait()

    def _signal_group(self, number):
        # The program's pid names its session's group: the program and its decoder.
        try:
            os.killpg(self.pid, number)
        except ProcessLookupError:
            pass

    def wait(self, seconds):
        """True when the program ends by itself within `seconds`."""
        try:
            self.process.wait(timeout=seconds)
            return True
        except subprocess.TimeoutExpired:
            return False

    def stop(self):
        if self.process is not None:
            self._signal_group(signal.SIGTERM)
            try:
                self.process.wait(timeout=2)
            except subprocess.TimeoutExpired:
                pass
            self._signal_group(signal.SIGKILL)
            self.process.wait()
        if self.xvfb is not None and self.xvfb.poll() is None:
            os.kill(self.xvfb.pid, signal.SIGTERM)
            try:
                self.xvfb.wait(timeout=2)
            except subprocess.TimeoutExpired:
                os.kill(self.xvfb.pid, signal.SIGKILL)
                self.xvfb.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def udp_port(self, seconds):
        """The port of the one UDP socket the program holds, found by its pid; the port its
        datagrams come from and its requests go to. None when there is none in `seconds`."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            inodes = set()
            try:
                for fd in os.listdir(f"/proc/{self.pid}/fd"):
                    target = os.readlink(f"/proc/{self.pid}/fd/{fd}")
                    if target.startswith("socket:["):
                        inodes.add(target[len("socket:["):-1])
            except OSError:
                pass  # a descriptor closed while being read, or the program gone
            with open("/proc/net/udp") as table:
                for line in table.readlines()[1:]:
                    fields = line.split()
                    if fields[9] in inodes:
                        return int(fields[1].split(":")[1], 16)
            time.sleep(0.1)
        return None

    def click(self, x, y):
        """A click at (x, y) of its screen (1280 x 1024), where a fresh configuration puts
        the window at the top left."""
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], env=self.env,
                       check=True)

    def type(self, text, gap_ms=150):
        """Keys typed `gap_ms` apart into the field that has the focus."""
        # xdotool waits its delay after the press and again after the release.
        subprocess.run(["xdotool", "type", "--delay", str(gap_ms * 2), text], env=self.env,
                       check=True)

    def key(self, name):
        subprocess.run(["xdotool", "key", name], env=self.env, check=True)


class Receiver:
    """A UDP socket on a free port of 127.0.0.1 whose thread keeps every datagram with its
    arrival time (seconds since the receiver opened) and the address it came from, so that
    the times are the arrivals' while the caller is busy driving the peer."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.settimeout(0.1)
        self.port = self.socket.getsockname()[1]
        self.start = time.monotonic()
        self.received = []  # (seconds, datagram, source address)
        self._read = 0  # how many of them collect() has handed out
        self._arrived = threading.Condition()
        self._open = True
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while self._open:
            try:
                data, source = self.socket.recvfrom(65536)
            except socket.timeout:
                continue
            except OSError:
                return
            with self._arrived:
                self.received.append((time.monotonic() - self.start, data, source))
                self._arrived.notify_all()

    def close(self):
        self._open = False
        self._thread.join()
        self.socket.close()

    def collect(self, seconds, until=None):
        """The datagrams not yet collected, waiting up to `seconds` for more, or until one of
        them meets `until(datagram)`."""
        end = time.monotonic() + seconds
        got = []
        with self._arrived:
            while True:
                while self._read < len(self.received):
                    entry = self.received[self._read]
                    self._read += 1
                    got.append(entry)
                    if until is not None and until(entry[1]):
                        return got
                left = end - time.monotonic()
                if left <= 0:
                    return got
                self._arrived.wait(left)

    def first_source(self, seconds):
        """The address the peer sends from, from its first datagram within `seconds`."""
        end = time.monotonic() + seconds
        with self._arrived:
            while not self.received and time.monotonic() < end:
                self._arrived.wait(end - time.monotonic())
            return self.received[0][2] if self.received else None

    def send(self, address, datagram):
        self.socket.sendto(datagram, address)
