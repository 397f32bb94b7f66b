#!/usr/bin/env python3
"""make_screenshots.py REPLAY [OUTDIR [TALVOREN]]: drives the program with talvoren-replay from a
fresh folder seeded with the shipped data (home station Seattle, then a search for W1) and
writes the main menu and the map with its bearing line as PNG files into OUTDIR (default
docs/screenshots). The text screen is drawn with the 8 x 16 font of data/fonts.

With TALVOREN (the program) it also runs the same keys in an 80 x 25 tmux pane and draws the
terminal map as the pane shows it, once in quadrant blocks and once in half blocks
(terminal-map.png, terminal-map-half.png): block characters as the blocks they stand for,
other characters in the 8 x 16 font (bold ones a pixel wider), colours as the pane's SGR
codes give them.

make_screenshots.py --capture CAPTURE PNG draws a pane captured
with `tmux capture-pane -p -e`."""
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
KEYS = "AB1CD<ENTER>Seattle<ENTER><ENTER>WA<ENTER>47.6<ENTER>122.33<ENTER>Yw1<ENTER><ESC><ESC>"
MENU_FRAME, MAP_FRAME = "0032.txt", "0035.png"  # the menu after the form; the map of W1
from pane_cells import PALETTE, parse_capture  # noqa: E402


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


# The block elements U+2580-U+259F as the filled eighths (x0, y0, x1, y1) of a cell.
BLOCKS = {
    0x2580: [(0, 0, 8, 4)], 0x2584: [(0, 4, 8, 8)], 0x2588: [(0, 0, 8, 8)],
    0x258C: [(0, 0, 4, 8)], 0x2590: [(4, 0, 8, 8)],
    0x2596: [(0, 4, 4, 8)], 0x2597: [(4, 4, 8, 8)], 0x2598: [(0, 0, 4, 4)],
    0x259D: [(4, 0, 8, 4)], 0x259A: [(0, 0, 4, 4), (4, 4, 8, 8)],
    0x259E: [(4, 0, 8, 4), (0, 4, 4, 8)],
    0x2599: [(0, 0, 4, 8), (4, 4, 8, 8)], 0x259B: [(0, 0, 8, 4), (0, 4, 4, 8)],
    0x259C: [(0, 0, 8, 4), (4, 4, 8, 8)], 0x259F: [(4, 0, 8, 8), (0, 4, 4, 8)],
}


def render_capture(capture, path, columns=80, rows=25):
    """Draws a pane captured with `tmux capture-pane -p -e` as a PNG of 8 x 16 cells."""
    glyphs = font()
    to_cp437 = {bytes([b]).decode("cp437"): b for b in range(256)}
    image = [[0] * (columns * 8) for _ in range(rows * 16)]
    for r, row in enumerate(parse_capture(capture, rows, bold=True)):
        for c, (ch, fg, bg, bold) in enumerate(row[:columns]):
            fg = 7 if fg is None or fg < 0 else fg
            bg = 0 if bg is None or bg < 0 else bg
            code = ord(ch)
            for y in range(16):
                for x in range(8):
                    if code in BLOCKS:
                        on = any(x0 <= x < x1 and y0 <= y // 2 < y1 for x0, y0, x1, y1 in BLOCKS[code])
                    else:
                        # Bold as terminals draw it: each stroke a pixel wider.
                        bits = glyphs[to_cp437.get(ch, 63)][y]
                        on = (bits | (bits >> 1 if bold else 0)) & (0x80 >> x)
                    image[r * 16 + y][c * 8 + x] = fg if on else bg
    write_png(path, columns * 8, rows * 16, image)


def terminal_map(talvoren, out):
    """The map of W1 in an 80 x 25 tmux pane, in quadrants and in half blocks."""
    sock = f"talvoren-shots-{os.getpid()}"
    tmux = ["tmux", "-L", sock]
    for cells, name in (("quadrant", "terminal-map.png"), ("half", "terminal-map-half.png")):
        with tempfile.TemporaryDirectory() as work:
            for data in ("location.dat", "worldmap.dat"):
                shutil.copy(ROOT / "data" / data, work)
            command = f"TALVOREN_DISPLAY=terminal TALVOREN_CELLS={cells} {talvoren}"
            subprocess.run(tmux + ["-f", "/dev/null", "new-session", "-d", "-s", "shot", "-x", "80",
                                   "-y", "25", "-c", work, command], check=True)
            try:
                subprocess.run(tmux + ["set", "-g", "default-terminal", "tmux-256color"], check=True)
                for key in ("AB1CD Enter Seattle Enter Enter WA Enter 47.6 Enter 122.33 Enter Y w1 "
                            "Enter").split():
                    time.sleep(0.3 if key == "AB1CD" else 0.1)
                    literal = [] if key == "Enter" else ["-l"]
                    subprocess.run(tmux + ["send-keys", "-t", "shot"] + literal + [key], check=True)
                capture = ""
                for _ in range(100):
                    time.sleep(0.1)
                    capture = subprocess.run(tmux + ["capture-pane", "-p", "-e", "-t", "shot"],
                                             check=True, capture_output=True, text=True).stdout
                    if "Miles" in capture:
                        break
                time.sleep(0.3)
                capture = subprocess.run(tmux + ["capture-pane", "-p", "-e", "-t", "shot"],
                                         check=True, capture_output=True, text=True).stdout
            finally:
                subprocess.run(tmux + ["kill-server"], check=False)
            render_capture(capture, out / name)


def main():
    if sys.argv[1] == "--capture":
        render_capture(pathlib.Path(sys.argv[2]).read_text(encoding="utf-8"), pathlib.Path(sys.argv[3]))
        return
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
    if len(sys.argv) > 3:
        terminal_map(os.path.abspath(sys.argv[3]), out)
        print(f"wrote {out / 'terminal-map.png'} and {out / 'terminal-map-half.png'}")


if __name__ == "__main__":
    main()
