// The graphics screen as terminal cells: the picture scaled to block characters (half
// blocks or quadrants) and the strings on it written as characters, so that they stay
// readable at any scaling.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/model/graphics_surface.h"
#include "platform/terminal/terminal_colors.h"
#include "platform/terminal/terminal_frame.h"
#include "platform/terminal/terminal_text.h"

namespace platform::terminal {

// A terminal cell is about twice as high as wide, where the terminal does not say.
inline constexpr double kDefaultCellAspect = 2.0;

// Cells (0-based offsets) that show the picture: as large as fits, 4:3 on the screen for
// cells `cell_aspect` times as high as wide (so the map's disc stays round), centred. Never
// more boxes than pixels: a cell holds two boxes one above the other, and with quadrants two
// across as well.
struct PictureArea {
    int left = 0;
    int top = 0;
    int columns = 0;
    int rows = 0;
    bool operator==(const PictureArea&) const = default;
};
PictureArea picture_area(int columns, int rows, double cell_aspect = kDefaultCellAspect,
                         CellGraphics cells = CellGraphics::half_blocks);

// Scales the picture (640 x 480 shown colours, row by row) down to a grid of boxes, row by
// row. Each box takes the colour that is most over-represented in it compared with the
// whole picture, so that thin lines (the bearing line, coastlines) survive a scaling that a
// majority vote would erase. Empty when the picture or the grid has the wrong size.
std::vector<std::uint8_t> picture_boxes(std::span<const std::uint8_t> shown, int box_columns,
                                        int box_rows);

// A cell showing two boxes: upper half block with the upper colour as foreground. Without
// bright backgrounds the lower half block is used instead when only the lower box is bright,
// and a full block when both halves are the same bright colour.
TermCell half_block(int upper, int lower, bool bright_backgrounds);

// A cell showing four boxes (top left, top right, bottom left, bottom right) with one of
// the quadrant block characters. A cell has two colours: of three or four, the two most
// common in the cell stay, ties going to the colour rarer in the whole picture (`share`,
// pixels of each colour), and the other boxes take the nearer of the two. A single colour is
// a blank in that background.
TermCell quadrant_cell(const std::array<std::uint8_t, 4>& boxes,
                       const std::array<std::int64_t, 16>& share, bool bright_backgrounds);

// The picture in `cells` with the strings over it as characters (text_cells), centred in a
// terminal of at least 80 x 24 cells.
Frame graphics_frame(const GraphicsSurface& graphics, int columns, int rows,
                     bool bright_backgrounds, CellGraphics cells = CellGraphics::half_blocks,
                     double cell_aspect = kDefaultCellAspect);

}  // namespace platform::terminal
