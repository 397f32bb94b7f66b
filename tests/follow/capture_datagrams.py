#!/usr/bin/env python3
"""capture_datagrams.py DATA_DIR CORPUS_DIR: runs WSJT-X and JTDX headless (Xvfb, a fresh
configuration each, Rig=None) and keeps the datagrams they send while they are driven as an
operator would drive them: the start-up burst, a DX call set (WSJT-X by Configure, one
letter at a time too; JTDX by typing into its DX Call field, as JTDX takes no Configure), a
grid for it, a QSO logged through the Log QSO dialog, Replay, heartbeats of both schemas,
Close (JTDX takes no Close and is ended by its pid).

Writes each kept datagram to DATA_DIR as NAME.bin and to CORPUS_DIR as NAME, and each
program's whole session to DATA_DIR as PROGRAM-session.rec (per datagram the milliseconds
since the first one and the length, both big-endian quint32, then its bytes) and to
CORPUS_DIR as PROGRAM-session (the datagrams back to back). Fails when an
expected datagram does not come. The window positions are those of a fresh configuration on
a 1280 x 1024 screen.
"""
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wsjtx_peer as peer  # noqa: E402

data_dir, corpus_dir = sys.argv[1], sys.argv[2]
kept = {}


def field_text(datagram, index_after_id):
    """The utf8 field at `index_after_id` of a Status (0: mode, 1: DX call), for checks."""
    at = 12
    length = struct.unpack(">I", datagram[at:at + 4])[0]
    at += 4 + length + 8  # id, dial frequency
    for _ in range(index_after_id + 1):
        length = struct.unpack(">I", datagram[at:at + 4])[0]
        start = at + 4
        at = start + (0 if length == 0xFFFFFFFF else length)
    return None if length == 0xFFFFFFFF else datagram[start:at].decode()


def keep(name, datagram):
    kept[name] = datagram


def expect(got, kind, what, test=lambda d: True):
    for _, d, _ in got:
        if peer.kind_of(d) == kind and test(d):
            return d
    sys.exit(f"capture failed: no {what}")


def status_with_call(call):
    return lambda d: peer.kind_of(d) == peer.STATUS and field_text(d, 1) == call


def write_session(program, receiver):
    first = receiver.received[0][0]
    with open(os.path.join(data_dir, program + "-session.rec"), "wb") as f:
        for at, datagram, _ in receiver.received:
            f.write(struct.pack(">II", round((at - first) * 1000), len(datagram)) + datagram)
    # The fuzz target cuts its input into datagrams at each magic.
    with open(os.path.join(corpus_dir, program + "-session"), "wb") as f:
        f.write(b"".join(datagram for _, datagram, _ in receiver.received))


def capture_wsjtx():
    receiver = peer.Receiver()
    with peer.Peer("wsjtx", receiver.port) as wsjtx:
        burst = receiver.collect(3)
        keep("wsjtx-heartbeat", expect(burst, peer.HEARTBEAT, "start-up heartbeat"))
        statuses = [d for _, d, _ in burst if peer.kind_of(d) == peer.STATUS]
        if len(statuses) < 2:
            sys.exit("capture failed: no start-up burst")
        keep("wsjtx-status-startup-first", statuses[0])
        keep("wsjtx-status-startup-last", statuses[-1])
        source = receiver.first_source(1)

        # Each step waits longer than the follower's settle time, so that the session shows
        # each call settling.
        receiver.send(source, peer.configure("WSJT-X", "JA1ABC"))
        got = receiver.collect(2.5)
        keep("wsjtx-status-ja1abc-null-grid",
             expect(got, peer.STATUS, "Status of JA1ABC", status_with_call("JA1ABC")))
        receiver.send(source, peer.configure("WSJT-X", "", "PM95"))
        got = receiver.collect(2.5)
        keep("wsjtx-status-ja1abc-pm95", expect(got, peer.STATUS, "Status with PM95"))

        # W1AW one letter at a time, 150 ms apart, as Configure sets the field.
        for typed in ("W", "W1", "W1A", "W1AW"):
            receiver.send(source, peer.configure("WSJT-X", typed))
            got = receiver.collect(0.15)
        receiver.collect(2.5)
        keep("wsjtx-status-w1aw-typed-w1a",
             expect(receiver.received, peer.STATUS, "Status of W1A", status_with_call("W1A")))

        # JA1ABC typed into the DX Call field, the old call selected first.
        wsjtx.click(176, 527)
        wsjtx.key("ctrl+a")
        wsjtx.type("JA1ABC")
        got = receiver.collect(2.5)
        expect(got, peer.STATUS, "typed JA1ABC", status_with_call("JA1ABC"))
        keep("wsjtx-status-typed-j",
             expect(receiver.received, peer.STATUS, "Status of J", status_with_call("J")))

        # Log QSO, then its dialog's OK.
        wsjtx.click(134, 415)
        time.sleep(1.5)
        wsjtx.click(304, 329)
        got = receiver.collect(3, until=lambda d: peer.kind_of(d) == 12)
        keep("wsjtx-qso-logged", expect(got, peer.QSO_LOGGED, "QSOLogged"))
        keep("wsjtx-logged-adif", expect(got, 12, "LoggedADIF"))

        # A server's heartbeat moves WSJT-X to schema 3.
        receiver.send(source, peer.heartbeat("Talvoren capture"))
        receiver.collect(1)
        receiver.send(source, peer.replay("WSJT-X"))
        got = receiver.collect(2, until=lambda d: peer.kind_of(d) == peer.STATUS)
        keep("wsjtx-status-schema3", expect(got, peer.STATUS, "Status after Replay"))
        got = receiver.collect(17, until=lambda d: peer.kind_of(d) == peer.HEARTBEAT)
        keep("wsjtx-heartbeat-schema3", expect(got, peer.HEARTBEAT, "heartbeat of schema 3"))

        receiver.send(source, peer.close("WSJT-X"))
        got = receiver.collect(5, until=lambda d: peer.kind_of(d) == peer.CLOSE)
        keep("wsjtx-close", expect(got, peer.CLOSE, "Close"))
        if not wsjtx.wait(10):
            sys.exit("capture failed: WSJT-X did not end after Close")
    write_session("wsjtx", receiver)
    receiver.close()


def capture_jtdx():
    receiver = peer.Receiver()
    with peer.Peer("jtdx", receiver.port) as jtdx:
        burst = receiver.collect(4)
        keep("jtdx-heartbeat", expect(burst, peer.HEARTBEAT, "JTDX heartbeat"))
        keep("jtdx-clear", expect(burst, peer.CLEAR, "JTDX Clear"))
        keep("jtdx-status-startup", expect(burst, peer.STATUS, "JTDX start-up Status"))
        source = receiver.first_source(1)

        jtdx.click(311, 145)
        jtdx.type("JA1ABC")
        got = receiver.collect(2.5)
        keep("jtdx-status-typed-ja1",
             expect(got, peer.STATUS, "JTDX Status of JA1", status_with_call("JA1")))
        keep("jtdx-status-ja1abc",
             expect(got, peer.STATUS, "JTDX Status of JA1ABC", status_with_call("JA1ABC")))
        jtdx.click(413, 145)
        jtdx.type("PM95")
        jtdx.key("Return")
        got = receiver.collect(2.5)
        keep("jtdx-status-ja1abc-pm95",
             expect(got, peer.STATUS, "JTDX Status with PM95", lambda d: b"PM95" in d))

        jtdx.click(294, 381)
        time.sleep(1.5)
        jtdx.click(258, 260)
        got = receiver.collect(3, until=lambda d: peer.kind_of(d) == peer.QSO_LOGGED)
        keep("jtdx-qso-logged", expect(got, peer.QSO_LOGGED, "JTDX QSOLogged"))

        receiver.send(source, peer.replay("JTDX"))
        got = receiver.collect(2, until=lambda d: peer.kind_of(d) == peer.STATUS)
        keep("jtdx-status-replay", expect(got, peer.STATUS, "JTDX Status after Replay"))
        receiver.collect(17, until=lambda d: peer.kind_of(d) == peer.HEARTBEAT)
    write_session("jtdx", receiver)
    receiver.close()


for program in ("wsjtx", "jtdx"):
    missing = peer.tools_missing(program) + peer.tools_missing("xdotool")
    if missing:
        sys.exit("missing: " + " ".join(sorted(set(missing))))
os.makedirs(data_dir, exist_ok=True)
os.makedirs(corpus_dir, exist_ok=True)
capture_wsjtx()
capture_jtdx()
for name, datagram in sorted(kept.items()):
    with open(os.path.join(data_dir, name + ".bin"), "wb") as f:
        f.write(datagram)
    with open(os.path.join(corpus_dir, name), "wb") as f:
        f.write(datagram)
    print(f"{name}: {len(datagram)} bytes")
