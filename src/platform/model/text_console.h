// The 80 x 25 colour text screen as a plain value: cells, the active window, the cursor
// and the attribute of later output. Positions are 1-based, column first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/colors.h"
#include "platform/model/cp437.h"

namespace platform {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
// Bytes of a whole-screen copy made by get_text: character then attribute per cell.
inline constexpr int kTextScreenBytes = kTextColumns * kTextRows * 2;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = kDefaultAttribute;
    bool operator==(const Cell&) const = default;
};

enum class CursorShape : std::uint8_t { hidden = 0, normal = 2 };

class TextConsole {
  public:
    TextConsole();

    // Active window in screen coordinates; the cursor goes to its top left.
    // A window that does not fit the screen, or with right < left or bottom < top, is ignored.
    void window(int left, int top, int right, int bottom);
    int window_left() const { return left_; }
    int window_top() const { return top_; }
    int window_right() const { return right_; }
    int window_bottom() const { return bottom_; }

    // Cursor within the active window; a position outside it is ignored.
    void gotoxy(int column, int row);
    int wherex() const { return cursor_col_ - left_ + 1; }
    int wherey() const { return cursor_row_ - top_ + 1; }
    // Cursor in screen coordinates.
    int cursor_column() const { return cursor_col_; }
    int cursor_row() const { return cursor_row_; }

    void textcolor(int color);       // foreground 0-15, plus 128 to blink
    void textbackground(int color);  // background 0-7
    void textattr(std::uint8_t attr);
    std::uint8_t attribute() const { return attr_; }

    // Blank the window in the current attribute; cursor to (1, 1).
    void clrscr();
    // Blank from the cursor to the window's right edge; the cursor stays.
    void clreol();

    // Write text at the cursor in the current attribute. A line feed only moves down one
    // row (scrolling the window on its last row), a carriage return only goes to column 1;
    // every other byte is a glyph. After a glyph in the window's last column the cursor goes
    // to column 1 of the next row, and on the last row the window scrolls up one line; with
    // scroll false it goes to column 1 of the same row and nothing scrolls.
    void write(std::string_view text, bool scroll);

    void set_cursor_shape(CursorShape shape) { shape_ = shape; }
    CursorShape cursor_shape() const { return shape_; }

    // Copy a rectangle (screen coordinates, inclusive) to or from memory: two bytes a cell,
    // character then attribute, row by row. False, and nothing copied, when the rectangle
    // does not lie on the screen.
    bool get_text(int left, int top, int right, int bottom, std::uint8_t* dest) const;
    bool put_text(int left, int top, int right, int bottom, const std::uint8_t* src);

    // The cell at a screen position (1-based).
    const Cell& at(int column, int row) const { return cells_[index(column, row)]; }

    // What a video mode change leaves: every cell blank in light grey on black.
    void reset_cells();

    // The frame written by the replay tool: "cursor COL ROW SHAPE", the 25 rows of
    // characters (bytes 32-126 as themselves, others as their code-page-437 glyph in
    // UTF-8), then the 25 rows of attributes as 80 two-digit lower-case hex numbers each.
    std::string dump() const;

  private:
    static int index(int column, int row) { return (row - 1) * kTextColumns + (column - 1); }
    void scroll_up();

    std::array<Cell, kTextColumns * kTextRows> cells_{};
    int left_ = 1, top_ = 1, right_ = kTextColumns, bottom_ = kTextRows;
    int cursor_col_ = 1, cursor_row_ = 1;
    std::uint8_t attr_ = kDefaultAttribute;
    CursorShape shape_ = CursorShape::normal;
};

// Whether any cell of the text screen blinks.
bool has_blinking_cells(const TextConsole& text);

}  // namespace platform
