#include "platform/terminal/terminal_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/terminal_picture.h"

namespace platform::terminal {
namespace {

// ---- The rule ----

// A string of `length` characters of the 8 x 8 font at `size`, centred on (x, y) as the
// results panel and the prompt draw theirs.
TextBox centred(int x, int y, int length, int size = 1) {
    const int width = 8 * size * length;
    return {x - width / 2, y - 4 * size, width, 8 * size, length};
}

TEST(TerminalTextPlacement, EachStringIsCentredWithinThePicturesColumns) {
    struct Row {
        const char* what;
        TextBox box;
        int columns, rows;
        TextCells expected;
    };
    const Row rows[] = {
        // 80 x 24 in quadrants: 64 columns of 10 pixels. Centred on 530 (cell 53) it would
        // end in column 65; it ends at the picture's edge instead.
        {"widest panel line", centred(530, 395, 24), 64, 24, {40, 19}},
        {"short panel line", centred(530, 408, 4), 64, 24, {51, 20}},
        // 200 x 60: 160 columns of 4 pixels; the characters take half their pixels' width,
        // centred on cell 132.5, not starting where the pixels start (cell 122).
        {"magnified at 200 x 60", centred(530, 320, 5, 2), 160, 60, {130, 39}},
        {"long at 200 x 60", centred(530, 385, 21), 160, 60, {122, 48}},
        // A tie goes to the left and upwards: "N" of the compass over cells 23.2 to 24.8 and
        // rows 0.6 to 1.4.
        {"tie", {232, 12, 16, 16, 1}, 64, 24, {23, 0}},
        // Right-anchored at the surface's edge, and off its left edge.
        {"right edge", {559, 200, 80, 8, 10}, 66, 25, {56, 10}},
        {"left edge", {0, 240, 16, 8, 2}, 66, 25, {0, 12}},
        // Longer than the picture is wide: from its first column.
        {"too long", {0, 100, 640, 8, 80}, 66, 25, {0, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<TextCells> cells = place_texts({&row.box, 1}, row.columns, row.rows);
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0], row.expected);
        EXPECT_GE(cells[0].column, 0);
        EXPECT_LE(cells[0].column + std::min(row.box.length, row.columns), row.columns);
    }
}

TEST(TerminalTextPlacement, AStringInTheWayOfAnEarlierOneMoves) {
    struct Row {
        const char* what;
        std::vector<TextBox> boxes;
        std::vector<TextCells> expected;
    };
    // 64 x 24 cells: 10 pixels across, 20 down.
    const Row rows[] = {
        // Far enough apart on one row, both stay.
        {"apart", {centred(19, 239, 1, 2), centred(462, 239, 1, 2)}, {{1, 11}, {46, 11}}},
        // Two blanks apart (the prompt and the distance at 80 x 24): the later, drawn right
        // after, goes below; at the bottom row, the earlier goes up instead.
        {"the prompt after the distance",
         {centred(530, 464, 10), centred(239, 476, 45)},
         {{48, 22}, {1, 23}}},
        // Not drawn right after: to the nearest free row on its own side, here upwards, as it
        // stands a little higher.
        {"own side",
         {centred(300, 214, 6), centred(100, 50, 3), centred(300, 208, 6)},
         {{27, 10}, {8, 2}, {27, 9}}},
        {"own side, downwards",
         {centred(300, 208, 6), centred(100, 50, 3), centred(300, 214, 6)},
         {{27, 10}, {8, 2}, {27, 11}}},
        // Drawn again at the same height and size: over it, on the same row.
        {"drawn over", {{100, 100, 24, 8, 3}, {100, 100, 8, 8, 1}}, {{10, 5}, {10, 5}}},
        // A string meeting a line of a column goes round it; the column keeps its rows.
        {"column first",
         {centred(530, 380, 7), centred(530, 392, 7), centred(530, 404, 7), centred(560, 400, 3)},
         {{49, 18}, {49, 19}, {49, 20}, {54, 21}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(place_texts(row.boxes, 64, 24), row.expected);
    }
}

TEST(TerminalTextPlacement, LinesDrawnOneAfterAnotherKeepTheirOrderToTheBottomRow) {
    // The results panel with a place split over two lines, and the prompt: thirteen lines
    // in 160 pixels, eight rows at 80 x 24. They take the bottom thirteen rows in order.
    const int ys[] = {320, 335, 355, 370, 385, 395, 408, 420, 432, 442, 452, 464, 476};
    std::vector<TextBox> boxes;
    for (const int y : ys) {
        boxes.push_back(centred(530, y, 10));
    }
    const std::vector<TextCells> cells = place_texts(boxes, 64, 24);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        EXPECT_EQ(cells[k].row, 11 + static_cast<int>(k)) << k;
    }
    // With more lines than rows, the first ones have none.
    std::vector<TextBox> many(30, centred(530, 470, 10));
    for (std::size_t k = 0; k < many.size(); ++k) {
        many[k].y += static_cast<int>(k % 2);
    }
    const std::vector<TextCells> crowded = place_texts(many, 64, 24);
    EXPECT_EQ(crowded.front().row, -1);
    EXPECT_EQ(crowded[5].row, -1);
    EXPECT_EQ(crowded[6].row, 0);
    EXPECT_EQ(crowded.back().row, 23);
    EXPECT_TRUE(place_texts(boxes, 0, 24).front().row < 0);
}

// ---- On the picture ----

// The results panel as the map screen draws it on the compass letters of the cached map,
// with a place split over two lines, the prompt under the map disc; the texts of the
// program's strings in the order drawn.
std::vector<std::string> draw_panel(GraphicsSurface& graphics) {
    struct Line {
        int x, y, size, color;
        const char* text;
    };
    const Line lines[] = {
        {530, 320, 2, 15, "Q3VEX"},
        {530, 335, 1, 14, "recommends"},
        {530, 355, 2, 11, "113"},
        {530, 370, 1, 11, "Degrees"},
        {530, 385, 1, 14, "Antenna Direction for"},
        {530, 395, 1, 14, "short path communication"},
        {530, 408, 1, 14, "from"},
        {530, 420, 1, 11, "Seattle, WA"},
        {530, 432, 1, 14, "to"},
        {530, 442, 1, 11, "Flying Fish Cove,"},
        {530, 452, 1, 11, "Christmas I."},
        {530, 464, 1, 10, "8648 Miles"},
        {239, 476, 1, 7, "Press any key for next Fl, or <ESC> to menu."},
    };
    // The compass letters where the cached map holds them, as pixels only.
    GraphicsSurface map;
    map.set_color(3);
    for (const Line& letter :
         {Line{232, 12, 2, 3, "N"}, Line{11, 231, 2, 3, "W"}, Line{454, 231, 2, 3, "E"},
          Line{232, 454, 2, 3, "S"}, Line{70, 80, 1, 3, "NW"}, Line{392, 80, 1, 3, "NE"},
          Line{70, 392, 1, 3, "SW"}, Line{392, 392, 1, 3, "SE"}}) {
        map.set_text_size(letter.size);
        map.out_text(letter.x, letter.y, letter.text);
    }
    std::vector<std::uint8_t> image(GraphicsSurface::image_size(0, 0, 639, 479));
    map.get_image(0, 0, 639, 479, image.data());
    graphics.put_image(0, 0, image.data());
    graphics.set_background(8);
    graphics.set_text_anchor(HorizontalAnchor::centre, VerticalAnchor::centre);
    std::vector<std::string> texts;
    for (const Line& line : lines) {
        graphics.set_color(line.color);
        graphics.set_text_size(line.size);
        graphics.out_text(line.x, line.y, line.text);
        texts.emplace_back(line.text);
    }
    return texts;
}

// Where a text shows in the frame: its row and first column (1-based), or 0, 0.
std::pair<int, int> find_text(const Frame& frame, const std::string& text) {
    for (int row = 1; row <= frame.rows; ++row) {
        std::string line;
        for (int column = 1; column <= frame.columns; ++column) {
            const std::string_view cell = frame.at(column, row).text();
            line += cell.size() == 1 ? cell[0] : '#';
        }
        const std::size_t at = line.find(text);
        if (at != std::string::npos) {
            return {row, static_cast<int>(at) + 1};
        }
    }
    return {0, 0};
}

TEST(TerminalTextOverlay, PanelLinesStayWithinThePictureCentredOnRowsOfTheirOwn) {
    struct Size {
        int columns, rows;
        double aspect;
    };
    // Cells twice as high as wide, and of 8 x 17 pixels, where the prompt once stood two
    // blanks from the distance on the bottom row.
    for (const Size size : {Size{80, 24, 2.0}, Size{100, 30, 2.0}, Size{200, 60, 2.0},
                            Size{80, 24, 17.0 / 8}, Size{100, 30, 17.0 / 8}}) {
        SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows) + ", " +
                     std::to_string(size.aspect));
        GraphicsSurface graphics;
        const std::vector<std::string> texts = draw_panel(graphics);
        const Frame frame = graphics_frame(graphics, size.columns, size.rows, true,
                                           CellGraphics::quadrants, size.aspect);
        const PictureArea area =
            picture_area(size.columns, size.rows, size.aspect, CellGraphics::quadrants);
        std::vector<std::pair<int, int>> at;
        for (const std::string& text : texts) {
            SCOPED_TRACE(text);
            at.push_back(find_text(frame, text));
            const auto [row, column] = at.back();
            ASSERT_GT(row, 0);
            // Within the picture's columns: never on the black margin.
            EXPECT_GT(column, area.left);
            EXPECT_LE(column + static_cast<int>(text.size()) - 1, area.left + area.columns);
        }
        // The panel's lines each on a row of its own, in the order drawn; the prompt on the
        // row of none that it would read as one line with.
        const std::size_t prompt = texts.size() - 1;
        for (std::size_t k = 1; k < prompt; ++k) {
            EXPECT_GT(at[k].first, at[k - 1].first) << texts[k];
        }
        const int prompt_end = at[prompt].second + static_cast<int>(texts[prompt].size());
        for (std::size_t k = 0; k < prompt; ++k) {
            EXPECT_TRUE(at[k].first != at[prompt].first || at[k].second - prompt_end >= kTextGap)
                << texts[k] << " beside the prompt";
        }
        EXPECT_GE(at[prompt].first, at[prompt - 1].first);
        // The panel's lines centred on x = 530 (half a cell either way, and the widest line
        // only as far as the picture's edge lets it be).
        for (std::size_t k = 0; k + 1 < texts.size(); ++k) {
            const double centre = area.left + 530.0 * area.columns / kGraphicsWidth;
            const auto [row, column] = find_text(frame, texts[k]);
            const int length = static_cast<int>(texts[k].size());
            const double middle = column - 1 + length / 2.0;
            const bool at_edge = column + length - 1 == area.left + area.columns;
            EXPECT_TRUE(std::abs(middle - centre) <= 0.5 || (at_edge && middle < centre))
                << texts[k] << " centred on " << middle << ", not " << centre;
        }
    }
}

// Whether the SGR sequences before `text` in `bytes` leave bold on (16 colours, whose codes
// are never 0, 1 or 22).
bool bold_at(const std::string& bytes, const std::string& text) {
    const std::size_t end = bytes.find(text);
    bool bold = false;
    for (std::size_t at = bytes.find("\x1b["); at < end; at = bytes.find("\x1b[", at + 1)) {
        const std::size_t m = bytes.find_first_not_of("0123456789;", at + 2);
        if (m == std::string::npos || bytes[m] != 'm') {
            continue;
        }
        std::string params = bytes.substr(at + 2, m - at - 2) + ";";
        for (std::size_t from = 0, semicolon; (semicolon = params.find(';', from)) != params.npos;
             from = semicolon + 1) {
            const std::string param = params.substr(from, semicolon - from);
            bold = param == "1" || (bold && param != "0" && param != "22");
        }
    }
    return end != std::string::npos && bold;
}

TEST(TerminalTextOverlay, MagnifiedStringsShowBold) {
    for (const int rows : {24, 60}) {
        SCOPED_TRACE(rows);
        GraphicsSurface graphics;
        draw_panel(graphics);
        const Frame frame = graphics_frame(graphics, 200 * rows / 60, rows, true);
        const std::string bytes = frame_update(Frame{}, frame, ColorDepth::ansi16);
        // "Q3VEX" and the bearing (size 2) bold, "recommends" and "Degrees" after them not.
        EXPECT_TRUE(bold_at(bytes, "Q3VEX"));
        EXPECT_FALSE(bold_at(bytes, "recommends"));
        EXPECT_TRUE(bold_at(bytes, "113"));
        EXPECT_FALSE(bold_at(bytes, "Degrees"));
        EXPECT_NE(bytes.find("Degrees"), std::string::npos);
    }
}

}  // namespace
}  // namespace platform::terminal
