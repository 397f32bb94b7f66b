// What a terminal shows as a plain value (cells and cursor), the text screen and the size
// notice as such values, and the bytes that bring a terminal from one to the next.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/model/text_console.h"
#include "platform/terminal/terminal_colors.h"

namespace platform::terminal {

// One character cell of the terminal: a glyph in UTF-8, its PC colours and whether it is
// bold (the characters of magnified strings on the picture).
struct TermCell {
    std::array<char, 4> glyph{' '};
    std::uint8_t glyph_size = 1;
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool bold = false;

    // A glyph that is empty, longer than four bytes or a control character shows as a blank.
    static TermCell make(std::string_view glyph, int fg, int bg);
    std::string_view text() const { return {glyph.data(), glyph_size}; }
    bool operator==(const TermCell&) const = default;
};

// Everything the terminal shows: all its cells and the cursor.
struct Frame {
    int columns = 0;
    int rows = 0;
    std::vector<TermCell> cells;
    bool cursor_visible = false;
    int cursor_column = 1;  // 1-based
    int cursor_row = 1;

    static Frame blank(int columns, int rows);
    TermCell& at(int column, int row) { return cells[index(column, row)]; }
    const TermCell& at(int column, int row) const { return cells[index(column, row)]; }

  private:
    std::size_t index(int column, int row) const {
        return static_cast<std::size_t>((row - 1) * columns + (column - 1));
    }
};

// The smallest terminal the program runs in: the PC's 80 x 25 less one row.
inline constexpr int kMinColumns = kTextColumns;
inline constexpr int kMinRows = kTextRows - 1;

// The row of the text screen a terminal of 24 rows leaves out, so that the rest show with
// the least loss: a blank row where there is one (the bottom, then the top, then one that
// repeats its neighbour, then any, lowest first), never the row of a visible cursor; on a
// screen without a blank row, the top or bottom row, whichever is farther from the cursor.
int omitted_text_row(const TextConsole& text);

// The text screen at the top left of a terminal of at least 80 x 24 cells; on 24 rows
// without omitted_text_row. In the off phase of the blink a blinking cell shows as a blank
// in its background.
Frame text_frame(const TextConsole& text, int columns, int rows, bool blink_on);

// The centred message shown while the terminal is smaller than 80 x 24: the size needed,
// the size it has, and that a larger window goes on at once.
Frame size_notice_frame(int columns, int rows);

// The bytes that turn a terminal showing `before` into `after`: cursor moves, colour changes
// and glyphs for the cells that differ only (all of them when the sizes differ), then the
// cursor. Colours and boldness are set afresh at the first cell written.
std::string frame_update(const Frame& before, const Frame& after, ColorDepth depth);

}  // namespace platform::terminal
