#include "platform/terminal/terminal_picture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace platform::terminal {
namespace {

constexpr std::string_view kUpperHalf = "\xE2\x96\x80";

TEST(TerminalPictureArea, QuadrantsAndTheCellShapeKeepTheDiscRound) {
    struct Row {
        int columns, rows;
        double aspect;
        CellGraphics cells;
        PictureArea expected;
    };
    const Row rows[] = {
        // 25 rows of cells twice as high as wide: 25 x 2 x 4 / 3 = 66 columns.
        {80, 25, 2.0, CellGraphics::quadrants, {7, 0, 66, 25}},
        {80, 24, 2.0, CellGraphics::quadrants, {8, 0, 64, 24}},
        // Taller cells (9 x 20 pixels) need more columns for the same rows.
        {80, 24, 20.0 / 9.0, CellGraphics::half_blocks, {4, 0, 71, 24}},
        // Too narrow for the rows: the width decides.
        {80, 40, 2.0, CellGraphics::quadrants, {0, 5, 80, 30}},
        // A large terminal is used whole; quadrants hold two pixels across, so never more
        // than 320 columns.
        {200, 60, 2.0, CellGraphics::quadrants, {20, 0, 160, 60}},
        {1000, 300, 2.0, CellGraphics::quadrants, {340, 90, 320, 120}},
        {1000, 300, 2.0, CellGraphics::half_blocks, {180, 30, 640, 240}},
        // Nonsense from the terminal cannot squash the picture beyond a square cell.
        {80, 25, 0.1, CellGraphics::half_blocks, {23, 0, 33, 25}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.columns) + " x " + std::to_string(row.rows));
        EXPECT_EQ(picture_area(row.columns, row.rows, row.aspect, row.cells), row.expected);
    }
}

constexpr std::array<std::int64_t, 16> kEven = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

TEST(TerminalQuadrants, EachPatternHasItsBlock) {
    struct Row {
        std::array<std::uint8_t, 4> boxes;  // top left, top right, bottom left, bottom right
        std::string_view glyph;
        int fg, bg;
    };
    const Row rows[] = {
        {{1, 1, 1, 1}, " ", 1, 1},
        {{6, 1, 1, 1}, "\xE2\x96\x98", 6, 1},  // top left
        {{1, 6, 1, 1}, "\xE2\x96\x9D", 6, 1},  // top right
        {{1, 1, 6, 1}, "\xE2\x96\x96", 6, 1},  // bottom left
        {{1, 1, 1, 6}, "\xE2\x96\x97", 6, 1},  // bottom right
        {{6, 6, 1, 1}, kUpperHalf, 6, 1},
        {{1, 1, 6, 6}, kUpperHalf, 1, 6},
        {{6, 1, 6, 1}, "\xE2\x96\x8C", 6, 1},  // left half
        {{6, 1, 1, 6}, "\xE2\x96\x9A", 6, 1},  // diagonal
        {{1, 6, 6, 1}, "\xE2\x96\x9A", 1, 6},
        {{6, 6, 6, 1}, "\xE2\x96\x97", 1, 6},  // three of four: the odd one drawn
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.boxes[0]) + std::to_string(row.boxes[1]) +
                     std::to_string(row.boxes[2]) + std::to_string(row.boxes[3]));
        EXPECT_EQ(quadrant_cell(row.boxes, kEven, true), TermCell::make(row.glyph, row.fg, row.bg));
    }
}

TEST(TerminalQuadrants, ThreeColoursKeepTheRarerLineAndTheNearestTone) {
    // Land (6) in two boxes, a light cyan line (11) and sea (1) in one each: land and the
    // line, rarer in the picture than the sea, stay; the sea box takes the nearer of the two
    // (blue is nearer to brown than to light cyan).
    std::array<std::int64_t, 16> share{};
    share[1] = 100000;
    share[6] = 50000;
    share[11] = 300;
    EXPECT_EQ(quadrant_cell({11, 1, 6, 6}, share, true), TermCell::make("\xE2\x96\x98", 11, 6));
    // Without bright backgrounds the bright colour is drawn, the dark one behind it.
    EXPECT_EQ(quadrant_cell({1, 11, 11, 11}, share, false), TermCell::make("\xE2\x96\x9F", 11, 1));
}

// A picture as the map cache leaves it: the pixels of strings drawn, but no strings recorded.
GraphicsSurface pasted(const GraphicsSurface& drawn) {
    std::vector<std::uint8_t> image(GraphicsSurface::image_size(0, 0, 639, 479));
    drawn.get_image(0, 0, 639, 479, image.data());
    GraphicsSurface surface;
    surface.put_image(0, 0, image.data());
    surface.set_background(drawn.background());
    return surface;
}

TEST(TerminalDrawnText, FindsTheCompassLettersInAPastedPicture) {
    GraphicsSurface drawn;
    drawn.set_color(8);
    drawn.set_fill_color(8);
    drawn.flood_fill(0, 0, 15);
    drawn.set_color(3);
    drawn.set_text_size(2);
    drawn.out_text(232, 12, "N");
    drawn.out_text(11, 231, "W");
    drawn.set_text_size(1);
    drawn.out_text(76, 81, "NW");
    // Odd phases of a magnified glyph, and a digit.
    drawn.set_text_size(2);
    drawn.out_text(301, 157, "S7");
    GraphicsSurface surface = pasted(drawn);
    ASSERT_TRUE(surface.text_runs().empty());
    const std::vector<TextRun> found = find_drawn_text(surface);
    std::vector<std::string> seen;
    for (const TextRun& run : found) {
        seen.push_back(std::string(run.text()) + "@" + std::to_string(run.x) + "," +
                       std::to_string(run.y) + "x" + std::to_string(run.size) + "c" +
                       std::to_string(run.color));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"NW@76,81x1c3", "N@232,12x2c3", "S7@301,157x2c3",
                                              "W@11,231x2c3"}));
    // Strings still recorded are left to themselves.
    EXPECT_TRUE(find_drawn_text(drawn).empty());
}

TEST(TerminalDrawnText, LinesAndFillsAreNoLetters) {
    GraphicsSurface surface;
    std::mt19937 random(42);
    std::uniform_int_distribution<int> x(0, 639), y(0, 479), color(0, 15);
    for (int i = 0; i < 3000; ++i) {
        surface.set_color(color(random));
        surface.line(x(random), y(random), x(random), y(random));
    }
    for (int i = 0; i < 200; ++i) {
        surface.set_color(color(random));
        surface.circle(x(random), y(random), 1 + x(random) % 60);
    }
    EXPECT_TRUE(find_drawn_text(surface).empty());
    // A glyph cut by a line is no glyph.
    GraphicsSurface cut;
    cut.set_color(14);
    cut.out_text(100, 100, "E");
    GraphicsSurface pasted_cut = pasted(cut);
    pasted_cut.set_color(14);
    pasted_cut.line(100, 107, 107, 107);
    EXPECT_TRUE(find_drawn_text(pasted_cut).empty());
}

// The fault users met: beside every line of text the scaled pixels of its own glyphs showed
// as stray blocks in the text's colour. No cell around a string may hold its colour.
TEST(TerminalTextOverlay, NoRemnantOfTheGlyphsAroundTheText) {
    for (const CellGraphics cells : {CellGraphics::half_blocks, CellGraphics::quadrants}) {
        for (const int rows : {24, 25, 43}) {
            SCOPED_TRACE(std::to_string(rows) + (cells == CellGraphics::quadrants ? " q" : " h"));
            GraphicsSurface drawn;
            drawn.set_background(8);
            drawn.set_color(14);
            drawn.out_text(440, 385, "Antenna Direction for");
            drawn.set_text_size(2);
            drawn.out_text(514, 347, "79");
            for (const bool cached : {false, true}) {
                const GraphicsSurface surface = cached ? pasted(drawn) : drawn;
                const Frame frame = graphics_frame(surface, 80, rows, true, cells);
                std::string text;
                for (int row = 1; row <= rows; ++row) {
                    for (int column = 1; column <= 80; ++column) {
                        const TermCell& cell = frame.at(column, row);
                        const bool letter = cell.text().size() == 1 && cell.text() != " ";
                        if (letter) {
                            text += cell.text();
                            EXPECT_EQ(cell.bg, 8);
                        } else {
                            EXPECT_NE(cell.bg, 14) << column << "," << row;
                            EXPECT_TRUE(cell.text() == " " || cell.fg != 14)
                                << column << "," << row;
                        }
                    }
                }
                EXPECT_EQ(text, "79AntennaDirectionfor");
            }
        }
    }
}

TEST(TerminalTextOverlay, CompassLettersOfAPastedMapShowAsCharacters) {
    GraphicsSurface drawn;
    drawn.set_background(8);
    drawn.set_color(3);
    drawn.set_text_size(2);
    drawn.out_text(232, 12, "N");
    const Frame frame = graphics_frame(pasted(drawn), 80, 24, true, CellGraphics::quadrants);
    // Centred on 240 / 640 of 64 columns from column 9 (a tie, to the left); 20 / 480 of 24
    // rows (a tie, upwards). Bold: the letter is drawn twice the size of the map's others.
    TermCell n = TermCell::make("N", 3, 8);
    n.bold = true;
    EXPECT_EQ(frame.at(9 + 23, 1), n);
}

}  // namespace
}  // namespace platform::terminal
