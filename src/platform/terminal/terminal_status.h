// The status line in a terminal: the title's parts after the screen's name, in a whole row
// the screen leaves free, for where the title is not seen (tmux cuts it short).
#pragma once

#include <string_view>

#include "platform/terminal/terminal_frame.h"

namespace platform::terminal {

// The rows (1-based) a screen shows on.
struct RowSpan {
    int first = 1;
    int last = 1;
};

// The row for the status line in a terminal of `rows` rows whose screen takes `shown`: the
// bottom row when the screen leaves it free, else the top row; 0 when it takes every row
// (a text screen on 25 rows or fewer, cell maps at 80 x 24 and 80 x 25).
int status_row(int rows, RowSpan shown);

// The status line over that row of the frame, from its first column and cut at its width,
// in light grey on black: the characters pc_characters finds in the text, as the PC shows
// them.
void put_status_line(Frame& frame, int row, std::string_view status);

}  // namespace platform::terminal
