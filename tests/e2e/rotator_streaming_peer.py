#!/usr/bin/env python3
"""rotator_streaming_peer.py TEXT: a peer on 127.0.0.1 at a free port, which it prints first,
that sends TEXT (backslash escapes allowed, "1\\n") over and over to each connection in turn
without reading, until the connection fails: a wrong port, a device that is not a rotator.
It ends by itself after a minute."""
import socket
import sys
import time

text = sys.argv[1].encode().decode("unicode_escape").encode()
block = text * (65536 // len(text))
with socket.socket() as listener:
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    listener.settimeout(1)
    print(listener.getsockname()[1], flush=True)
    end = time.monotonic() + 60
    while time.monotonic() < end:
        try:
            client, _ = listener.accept()
        except socket.timeout:
            continue
        with client:
            try:
                while True:
                    client.sendall(block)
            except OSError:
                pass
