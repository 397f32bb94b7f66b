#!/usr/bin/env python3
"""compare_screen.py CAPTURE FRAME [--rows 24]: compares a tmux pane captured with
`capture-pane -p -e` with a text frame of the replay tool, cell by cell: the characters, the
background of every cell and the foreground of every cell that shows a glyph. Prints the
differences and exits with 1 when there are any.

With --rows 24 the pane is 24 rows high: it must show the frame less one row, and that row
must be one that loses nothing: a blank row that does not hold a visible cursor, or, on a
frame without blank rows, the top or bottom row."""
import re
import sys

PC_FROM_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
XTERM256 = [16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231]
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def apply_sgr(params, fg, bg):
    codes = [int(p) if p else 0 for p in re.split("[;:]", params)] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            fg, bg = None, None
        elif 30 <= c <= 37:
            fg = PC_FROM_ANSI[c - 30]
        elif 90 <= c <= 97:
            fg = PC_FROM_ANSI[c - 90] + 8
        elif 40 <= c <= 47:
            bg = PC_FROM_ANSI[c - 40]
        elif 100 <= c <= 107:
            bg = PC_FROM_ANSI[c - 100] + 8
        elif c == 39:
            fg = None
        elif c == 49:
            bg = None
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            value = XTERM256.index(codes[i + 2]) if codes[i + 2] in XTERM256 else -1
            if c == 38:
                fg = value
            else:
                bg = value
            i += 2
        elif c in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
            rgb = tuple(codes[i + 2:i + 5])
            value = PALETTE.index(rgb) if rgb in PALETTE else -1
            if c == 38:
                fg = value
            else:
                bg = value
            i += 4
        i += 1
    return fg, bg


def parse_capture(text):
    rows = []
    for line in text.split("\n")[:25]:
        cells, fg, bg, pos = [], None, None, 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                fg, bg = apply_sgr(m.group(1), fg, bg)
                pos = m.end()
                continue
            cells.append((line[pos], fg, bg))
            pos += 1
        rows.append(cells)
    while len(rows) < 25:
        rows.append([])
    return rows


def differences(shown, chars, attrs, frame_rows):
    """The cells of the pane that differ from the frame rows shown on its rows."""
    problems = []
    for pane_row, r in enumerate(frame_rows):
        for c in range(80):
            want_ch = chars[r][c]
            attr = int(attrs[r][2 * c:2 * c + 2], 16)
            want_fg, want_bg = attr & 15, (attr >> 4) & 7
            row = shown[pane_row]
            got = row[c] if c < len(row) else (" ", None, None)
            got_ch, got_fg, got_bg = got
            if got_ch != want_ch:
                problems.append(f"row {r + 1} col {c + 1}: {got_ch!r} instead of {want_ch!r}")
            elif got_bg is not None and got_bg != want_bg:
                problems.append(f"row {r + 1} col {c + 1}: background {got_bg} instead of {want_bg}")
            elif want_ch != " " and got_fg is not None and got_fg != want_fg:
                problems.append(f"row {r + 1} col {c + 1}: colour {got_fg} instead of {want_fg}")
    return problems


def main():
    capture = open(sys.argv[1], encoding="utf-8").read()
    frame = open(sys.argv[2], encoding="utf-8").read().split("\n")
    rows = int(sys.argv[4]) if len(sys.argv) > 4 and sys.argv[3] == "--rows" else 25
    chars, attrs = frame[1:26], frame[26:51]
    shown = parse_capture(capture)
    if rows == 25:
        problems = differences(shown, chars, attrs, range(25))
    else:
        _, _, cursor_row, shape = frame[0].split()
        blank = [r for r in range(25) if chars[r].strip() == ""]
        allowed = [r for r in blank if not (shape != "0" and r == int(cursor_row) - 1)]
        if not blank:
            allowed = [0, 24]
        tried = {r: differences(shown, chars, attrs, [k for k in range(25) if k != r])
                 for r in range(25)}
        matching = [r for r in range(25) if not tried[r]]
        if any(r in allowed for r in matching):
            problems = []
        elif matching:
            problems = [f"the pane leaves out row {matching[0] + 1}, which shows something"]
        else:
            problems = min(tried.values(), key=len)
    for p in problems[:20]:
        print(p)
    if problems:
        print(f"{len(problems)} cells differ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
