#!/usr/bin/env python3
"""compare_screen.py CAPTURE FRAME [--rows 24]: compares a tmux pane captured with
`capture-pane -p -e` with a text frame of the replay tool, cell by cell: the characters, the
background of every cell and the foreground of every cell that shows a glyph. Prints the
differences and exits with 1 when there are any.

With --rows 24 the pane is 24 rows high: it must show the frame less one row, and that row
must be one that loses nothing: a blank row that does not hold a visible cursor, or, on a
frame without blank rows, the top or bottom row."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from pane_cells import parse_capture  # noqa: E402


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
    shown = parse_capture(capture, 25)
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
