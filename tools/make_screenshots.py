#!/usr/bin/env python3
"""make_screenshots.py REPLAY [OUTDIR]: drives the program with talvoren-replay from a fresh
folder seeded with the shipped data (home station Seattle, then a search for W1) and writes
the main menu and the map with its bearing line as PNG files into OUTDIR (default
docs/screenshots). The text screen is drawn with the 8 x 16 font of data/fonts."""
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
KEYS = "AB1CD<ENTER>Seattle<ENTER><ENTER>WA<ENTER>47.6<ENTER>122.33<ENTER>Yw1<ENTER><ESC><ESC>"
MENU_FRAME, MAP_FRAME = "0032.txt", "0035.png"  # the menu after the form; the map of W1
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]


def font():
    text = (ROOT / "data" / "fonts" / "font8x16.inc").read_text()
    glyphs = [[int(v, 16) for v in re.findall(r"0x([0-9a-fA-F]{2})", row)]
              for row in re.findall(r"^\{([^}]*)\}", text, re.M)]
    if len(glyphs) != 256:
        sys.exit("font8x16.inc does not hold 256 glyphs")
    return glyphs


def write_png(path, width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    palette = b"".join(bytes(rgb) for rgb in PALETTE)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(
        ">IIBBBBB", width, height, 8, 3, 0, 0, 0)) + chunk(b"PLTE", palette) +
        chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def text_frame_png(frame, path):
    lines = frame.split("\n")
    chars, attrs = lines[1:26], lines[26:51]
    cp437 = {bytes([b]).decode("cp437"): b for b in range(256)}
    glyphs = font()
    rows = [[0] * 640 for _ in range(400)]
    for r in range(25):
        for c in range(80):
            attr = int(attrs[r][2 * c:2 * c + 2], 16)
            fg, bg = attr & 15, (attr >> 4) & 7
            glyph = glyphs[cp437.get(chars[r][c], 32)]
            for y in range(16):
                bits = glyph[y]
                for x in range(8):
                    rows[r * 16 + y][c * 8 + x] = fg if bits & (0x80 >> x) else bg
    write_png(path, 640, 400, rows)


def main():
    replay = os.path.abspath(sys.argv[1])
    out = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT / "docs" / "screenshots"
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for name in ("location.dat", "worldmap.dat"):
            shutil.copy(ROOT / "data" / name, work)
        (pathlib.Path(work) / "keys").write_text(KEYS)
        subprocess.run([replay, "keys", "frames"], cwd=work, check=True, stdout=subprocess.DEVNULL)
        frames = pathlib.Path(work) / "frames"
        text_frame_png((frames / MENU_FRAME).read_text(encoding="utf-8"), out / "menu.png")
        shutil.copy(frames / MAP_FRAME, out / "map.png")
    print(f"wrote {out / 'menu.png'} and {out / 'map.png'}")


if __name__ == "__main__":
    main()
