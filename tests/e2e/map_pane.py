#!/usr/bin/env python3
"""map_pane.py CAPTURE [TEXT...]: checks a tmux pane (captured with `capture-pane -p -e`) that
shows a map with its results panel, and the TEXTs on it: the compass letters N, E, S, W stand as characters in the compass
ring's directions; the rim bearing and the panel lines are whole, and nothing in their colour stands beside them (no
remnant of the scaled glyph pixels); the disc is round
(the compass ring is as wide as high, for cells twice as high as wide). The panel's lines stay
within the picture's columns, centred on one column, "Q3VEX" (drawn twice the size) bold and
"recommends" not, and no other text stands on the prompt's row fewer than four cells from it.
Prints the disc's size in cells; exits with 1 and the faults found."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from pane_cells import parse_capture  # noqa: E402

PANEL = ["Q3VEX", "recommends", "Degrees", "Antenna Direction for", "short path communication",
         "Seattle, WA", "Miles", "Press any key"]
# Lines of the panel that stand alone on the pane, for their centres.
CENTRED = ["Q3VEX", "recommends", "Degrees", "Antenna Direction for", "short path communication"]
LIGHT_GREY = 7
TEXT_GAP = 4


def is_text(ch):
    """A character of a string, not a blank or a block of the picture."""
    return ch != " " and not "\u2580" <= ch <= "\u259f"


def main():
    rows = parse_capture(open(sys.argv[1], encoding="utf-8").read(), bold=True)
    text = ["".join(c[0] for c in row) for row in rows]
    faults = []
    # The compass ring: cells all light grey (a blank in that background, a full block in
    # it, or half blocks of it on it).
    ring = [(r, c) for r, row in enumerate(rows) for c, (ch, fg, bg, _) in enumerate(row)
            if (ch == " " and bg == LIGHT_GREY) or (ch == "\u2588" and fg == LIGHT_GREY)
            or ("\u2580" <= ch <= "\u259f" and fg == bg == LIGHT_GREY)]
    if not ring:
        print("no compass ring")
        return 1
    top, bottom = min(r for r, _ in ring), max(r for r, _ in ring)
    left, right = min(c for _, c in ring), max(c for _, c in ring)
    height, width = bottom - top + 1, right - left + 1
    print(f"disc {width} x {height} cells")
    if abs(width / (2 * height) - 1) > 0.1:
        faults.append(f"the disc is {width} x {height} cells: not round")
    middle_row, middle_column = (top + bottom) // 2, (left + right) // 2

    def alone(r, c):
        """The character at (r, c) with blanks or blocks either side, not part of a word."""
        line = text[r]
        return not (c > 0 and line[c - 1].isalnum()) and not (c + 1 < len(line) and line[c + 1].isalnum())

    def find(letter, rows_, columns):
        return [(r, c) for r in rows_ for c in columns
                if r < len(text) and c < len(text[r]) and text[r][c] == letter and alone(r, c)]
    near = range(max(middle_column - 3, 0), middle_column + 4)
    # W and E are centred 13 pixels beyond the ring: a cell or two, more on a large pane.
    beyond = 3 + width // 50
    wanted = {
        "N": find("N", range(0, top + 2), near),
        "S": find("S", range(bottom - 1, len(text)), near),
        "W": find("W", range(middle_row - 2, middle_row + 3), range(0, left + beyond)),
        "E": find("E", range(middle_row - 2, middle_row + 3), range(right - 3, right + beyond + 1)),
    }
    for letter, found in wanted.items():
        if not found:
            faults.append(f"no {letter} in the ring")
    for line in PANEL + sys.argv[2:]:
        hits = [(r, row.find(line)) for r, row in enumerate(text) if line in row]
        if not hits:
            faults.append(f"no panel line {line!r}")
            continue
        for r, c in hits:
            end = c + len(line)
            colour = rows[r][c][1]
            for side in (c - 1, end):
                if 0 <= side < len(rows[r]):
                    ch, fg, bg, _ = rows[r][side]
                    if bg == colour or (ch != " " and fg == colour):
                        faults.append(f"{line!r} on row {r + 1}: {ch!r} in its colour beside it")
    faults += panel_faults(rows, text, PANEL[:-1] + sys.argv[2:])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def panel_faults(rows, text, lines):
    """Where the panel's lines and the prompt stand: within the picture, centred, bold where
    magnified, and the prompt clear of other text on its row."""
    faults = []
    # The picture's columns: every cell of the map shows some colour other than black.
    picture = [c for row in rows for c, (ch, fg, bg, _) in enumerate(row)
               if not is_text(ch) and bg not in (None, 0)]
    left, right = min(picture), max(picture)
    for line in lines:
        for r, c in [(r, row.find(line)) for r, row in enumerate(text) if line in row]:
            if c < left or c + len(line) - 1 > right:
                faults.append(f"{line!r} on row {r + 1} leaves the picture's columns {left + 1}"
                              f" to {right + 1}")
    centres = {}
    for line in CENTRED:
        hits = [(r, row.find(line)) for r, row in enumerate(text) if line in row]
        if hits:
            r, c = hits[0]
            at_edge = c + len(line) - 1 == right
            centres[line] = (c + len(line) / 2, at_edge)
    middle = centres["Q3VEX"][0] if "Q3VEX" in centres else None
    for line, (centre, at_edge) in centres.items():
        if middle is not None and abs(centre - middle) > 1 and not (at_edge and centre < middle):
            faults.append(f"{line!r} is centred on column {centre}, \"Q3VEX\" on {middle}")
    for line, bold in (("Q3VEX", True), ("recommends", False)):
        for r, c in [(r, row.find(line)) for r, row in enumerate(text) if line in row][:1]:
            if any(rows[r][i][3] != bold for i in range(c, c + len(line))):
                faults.append(f"{line!r} is {'not ' if bold else ''}bold")
    for r, c in [(r, row.find("Press any key")) for r, row in enumerate(text) if "Press any key" in row]:
        end = text[r].find(".", c) + 1
        near = [i for i in list(range(c - TEXT_GAP, c)) + list(range(end, end + TEXT_GAP))
                if 0 <= i < len(text[r]) and is_text(text[r][i])]
        if near:
            faults.append(f"the prompt on row {r + 1} has other text beside it: {text[r].strip()!r}")
    return faults


if __name__ == "__main__":
    sys.exit(main())
