"""pane_cells.py: the cells of a tmux pane captured with `capture-pane -p -e`, each as its
character and its PC colours (0-15) as the SGR codes before it give them: the 16 ANSI colours,
the 256-colour entries nearest to the PC's and 24-bit PC tones. A colour left at the
terminal's default is None; any other tone is -1. Bold (SGR 1) is kept too where asked for.
Shared by the end-to-end checks and the screenshot tool."""
import re

PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
PC_FROM_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
XTERM256 = [16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231]
SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def apply_sgr(params, fg, bg):
    """The colours after one SGR sequence with these parameters."""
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
            fg, bg = (value, bg) if c == 38 else (fg, value)
            i += 2
        elif c in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
            rgb = tuple(codes[i + 2:i + 5])
            value = PALETTE.index(rgb) if rgb in PALETTE else -1
            fg, bg = (value, bg) if c == 38 else (fg, value)
            i += 4
        i += 1
    return fg, bg


def apply_bold(params, bold):
    """Whether text is bold after one SGR sequence with these parameters."""
    codes = [int(p) if p else 0 for p in re.split("[;:]", params)] if params else [0]
    i = 0
    while i < len(codes):
        if codes[i] in (38, 48) and i + 1 < len(codes):
            # A colour's own numbers are no attributes.
            i += 3 if codes[i + 1] == 5 else 5 if codes[i + 1] == 2 else 1
            continue
        bold = True if codes[i] == 1 else False if codes[i] in (0, 22) else bold
        i += 1
    return bold


def parse_capture(text, rows=None, bold=False):
    """The pane's rows of (character, fg, bg), with `bold` (character, fg, bg, bold); with
    `rows`, exactly that many rows."""
    lines = text.split("\n")
    if rows is None:
        lines = text.rstrip("\n").split("\n")
    result = []
    for line in lines[:rows]:
        cells, fg, bg, is_bold, pos = [], None, None, False, 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                fg, bg = apply_sgr(m.group(1), fg, bg)
                is_bold = apply_bold(m.group(1), is_bold)
                pos = m.end()
                continue
            cells.append((line[pos], fg, bg, is_bold) if bold else (line[pos], fg, bg))
            pos += 1
        result.append(cells)
    while rows is not None and len(result) < rows:
        result.append([])
    return result
