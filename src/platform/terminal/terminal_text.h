// The strings on the graphics screen as characters over its block cells: where each string
// goes in the cells, and the letters found in a pasted picture's own pixels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/model/graphics_surface.h"
#include "platform/terminal/terminal_frame.h"

namespace platform::terminal {

// Strings on one row of cells need this many blank cells between them, more than the blank
// or two between words, or they read as one.
inline constexpr int kTextGap = 4;

// A string as its placement sees it: the box its characters cover on the picture, in pixels,
// and their number.
struct TextBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int length = 0;
};

// The cell of a string's first character, 0-based within the picture's cells; a row of -1
// where the string has no room.
struct TextCells {
    int column = 0;
    int row = 0;
    bool operator==(const TextCells&) const = default;
};

// Where strings drawn in this order go on a picture shown in `columns` x `rows` cells, a cell
// a character. Each is centred on where the picture draws it (the nearest cell, a tie going
// left or up) and kept within the picture's columns. A string that would share a row with
// one before it (fewer than kTextGap blank cells apart) moves to the nearest free row, on
// its own side of the one in its way; but where it is the next line of a column drawn one
// line after another, below the line before, so that the lines keep their order, and a
// column that would pass the bottom row is laid from the bottom up instead (its first lines
// are lost where it has more lines than the picture rows). A string drawn again at the same
// height and size is drawn over, not moved.
std::vector<TextCells> place_texts(std::span<const TextBox> texts, int columns, int rows);

// One character of a string in its cell, 0-based within the picture.
struct PlacedChar {
    int column;
    int row;
    TermCell cell;
};

// The strings of the picture (those it records, then letters found in its pixels) as
// characters on a picture shown in `columns` x `rows` cells, in the order to be written: each
// in its colour on the colour behind it, bold where the string is magnified. `shown` holds
// the picture's shown colours; the glyph pixels of the characters placed are painted over
// there with the colour behind them, so that no remnant of them shows beside the text. A
// character drawn over since (fewer than half its glyph pixels left in its colour) keeps the
// picture, and a string with nothing left to show takes no row.
std::vector<PlacedChar> text_cells(const GraphicsSurface& graphics, int columns, int rows,
                                   std::vector<std::uint8_t>& shown);

// Strings found in the picture's own pixels: letters and digits of the 8 x 8 font drawn at
// magnification 1 or 2 in one colour, whole (every pixel of the glyph's box as the glyph has
// it), neighbours on one line joined. The map's cached picture holds the compass letters
// this way. Glyphs inside the box of a recorded string are left to that string.
std::vector<TextRun> find_drawn_text(const GraphicsSurface& graphics);

// find_drawn_text, remembered for the last few pictures (their pixels and recorded strings)
// for the session: the cached map is shown unchanged frame after frame.
std::vector<TextRun> drawn_text(const GraphicsSurface& graphics);

}  // namespace platform::terminal
