#include "platform/terminal/terminal_display.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/terminal/pseudo_terminal.h"

namespace platform {
namespace {

using terminal::CellGraphics;
using terminal::ColorDepth;
using terminal::Frame;
using terminal::PictureArea;
using terminal::Profile;
using terminal::TermCell;

constexpr std::string_view kUpperHalf = "\xE2\x96\x80";
constexpr std::string_view kLowerHalf = "\xE2\x96\x84";
constexpr std::string_view kFullBlock = "\xE2\x96\x88";
constexpr std::string_view kRestore = "\x1b[0m\x1b[?25h\x1b[?1049l";

// ---- Colours and environment ----

struct ColorRow {
    int pc;
    const char* fg16;
    const char* bg16;
    const char* fg256;
    const char* bg256;
};

// ANSI numbers red=1 green=2 blue=4 against the PC's blue=1 green=2 red=4; bright colours as
// aixterm 90-97 / 100-107; the 256-colour entries nearest to the VGA tones.
const ColorRow kColorRows[] = {
    {0, "30", "40", "38;5;16", "48;5;16"},     {1, "34", "44", "38;5;19", "48;5;19"},
    {2, "32", "42", "38;5;34", "48;5;34"},     {3, "36", "46", "38;5;37", "48;5;37"},
    {4, "31", "41", "38;5;124", "48;5;124"},   {5, "35", "45", "38;5;127", "48;5;127"},
    {6, "33", "43", "38;5;130", "48;5;130"},   {7, "37", "47", "38;5;248", "48;5;248"},
    {8, "90", "100", "38;5;240", "48;5;240"},  {9, "94", "104", "38;5;63", "48;5;63"},
    {10, "92", "102", "38;5;83", "48;5;83"},   {11, "96", "106", "38;5;87", "48;5;87"},
    {12, "91", "101", "38;5;203", "48;5;203"}, {13, "95", "105", "38;5;207", "48;5;207"},
    {14, "93", "103", "38;5;227", "48;5;227"}, {15, "97", "107", "38;5;231", "48;5;231"},
};

TEST(TerminalColors, MapPcColoursToSgr) {
    for (const ColorRow& row : kColorRows) {
        SCOPED_TRACE(row.pc);
        EXPECT_EQ(terminal::sgr_foreground(row.pc, ColorDepth::ansi16), row.fg16);
        EXPECT_EQ(terminal::sgr_background(row.pc, ColorDepth::ansi16), row.bg16);
        EXPECT_EQ(terminal::sgr_foreground(row.pc, ColorDepth::xterm256), row.fg256);
        EXPECT_EQ(terminal::sgr_background(row.pc, ColorDepth::xterm256), row.bg256);
    }
}

TEST(TerminalProfile, ReadsTheEnvironment) {
    struct Row {
        const char* term;
        const char* colorterm;
        const char* escdelay;
        Profile expected;
    };
    constexpr auto k256 = ColorDepth::xterm256;
    constexpr auto kQuad = CellGraphics::quadrants;
    const Row rows[] = {
        {"xterm-256color", nullptr, nullptr, {k256, false, 50, true, kQuad}},
        {"tmux-256color", nullptr, nullptr, {k256, false, 50, true, kQuad}},
        {"screen-256color", nullptr, nullptr, {k256, false, 50, true, kQuad}},
        {"xterm", "truecolor", nullptr, {ColorDepth::truecolor, false, 50, true, kQuad}},
        // xterm, VTE, tmux and the rest have the 256 colours whatever TERM says.
        {"xterm", "", nullptr, {k256, false, 50, true, kQuad}},
        {"screen", nullptr, nullptr, {k256, false, 50, true, kQuad}},
        {nullptr, nullptr, nullptr, {k256, false, 50, true, kQuad}},
        {"linux",
         "truecolor",
         nullptr,
         {ColorDepth::ansi16, true, 50, false, CellGraphics::half_blocks}},
        {"xterm", nullptr, "10", {k256, false, 10, true, kQuad}},
        {"xterm", nullptr, "0", {k256, false, 10, true, kQuad}},
        {"xterm", nullptr, "9", {k256, false, 10, true, kQuad}},
        {"xterm", nullptr, "11", {k256, false, 11, true, kQuad}},
        {"xterm", nullptr, "99999999999", {k256, false, 30000, true, kQuad}},
        {"xterm", nullptr, "-5", {k256, false, 50, true, kQuad}},
        {"xterm", nullptr, "1e3", {k256, false, 50, true, kQuad}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.term ? row.term : "(unset)") + " " +
                     (row.escdelay ? row.escdelay : ""));
        EXPECT_EQ(terminal::profile_from(row.term, row.colorterm, row.escdelay), row.expected);
    }
}

TEST(TerminalCell, NeverCarriesAControlCharacter) {
    EXPECT_EQ(TermCell::make("\x1b", 7, 0).text(), " ");
    EXPECT_EQ(TermCell::make("", 7, 0).text(), " ");
    EXPECT_EQ(TermCell::make("\xC3\xA9\n", 7, 0).text(), " ");
    EXPECT_EQ(TermCell::make("too long", 7, 0).text(), " ");
    EXPECT_EQ(TermCell::make("\xC3\xA9", 7, 0).text(), "\xC3\xA9");
}

// ---- Text screen ----

TEST(TerminalTextFrame, ShowsCellsColoursAndCursor) {
    TextConsole text;
    text.textattr(0x1E);  // yellow on blue
    text.gotoxy(3, 2);
    text.write("H\xB0", false);
    const Frame frame = terminal::text_frame(text, 100, 30, true);
    ASSERT_EQ(frame.columns, 100);
    ASSERT_EQ(frame.rows, 30);
    EXPECT_EQ(frame.at(3, 2).text(), "H");
    EXPECT_EQ(frame.at(3, 2).fg, 14);
    EXPECT_EQ(frame.at(3, 2).bg, 1);
    EXPECT_EQ(frame.at(4, 2).text(), "\xE2\x96\x91");  // light shade
    EXPECT_EQ(frame.at(1, 1), TermCell::make(" ", 7, 0));
    // Outside the 80 x 25 screen the terminal stays blank.
    EXPECT_EQ(frame.at(81, 2), TermCell::make(" ", 7, 0));
    EXPECT_EQ(frame.at(3, 26), TermCell::make(" ", 7, 0));
    EXPECT_TRUE(frame.cursor_visible);
    EXPECT_EQ(frame.cursor_column, 5);
    EXPECT_EQ(frame.cursor_row, 2);

    text.set_cursor_shape(CursorShape::hidden);
    EXPECT_FALSE(terminal::text_frame(text, 80, 25, true).cursor_visible);
}

TEST(TerminalTextFrame, BlinkingCellsShowBlankInTheirBackgroundWhenOff) {
    TextConsole text;
    EXPECT_FALSE(has_blinking_cells(text));
    text.textattr(0x80 | 0x20 | 12);  // blinking light red on green
    text.write("X", false);
    text.textattr(0x07);
    text.write("Y", false);
    EXPECT_TRUE(has_blinking_cells(text));

    const Frame on = terminal::text_frame(text, 80, 25, true);
    const Frame off = terminal::text_frame(text, 80, 25, false);
    EXPECT_EQ(on.at(1, 1), TermCell::make("X", 12, 2));
    EXPECT_EQ(off.at(1, 1).text(), " ");
    EXPECT_EQ(off.at(1, 1).bg, 2);
    EXPECT_EQ(on.at(2, 1), off.at(2, 1));
}

TEST(TerminalNotice, CentresTheSizeMessage) {
    const Frame frame = terminal::size_notice_frame(60, 20);
    const std::string messages[] = {"Talvoren needs 80 x 24, this terminal is 60 x 20.",
                                    "Make the window larger and Talvoren goes on at once."};
    std::vector<int> found_rows;
    for (int row = 1; row <= frame.rows; ++row) {
        std::string line;
        for (int column = 1; column <= frame.columns; ++column) {
            line += frame.at(column, row).text();
        }
        bool found = false;
        for (const std::string& message : messages) {
            const std::size_t at = line.find(message);
            if (at != std::string::npos) {
                found = true;
                found_rows.push_back(row);
                const std::size_t right = line.size() - at - message.size();
                EXPECT_LE(at > right ? at - right : right - at, 1u);
            }
        }
        if (!found) {
            EXPECT_EQ(line, std::string(60, ' '));
        }
    }
    EXPECT_EQ(found_rows, (std::vector<int>{10, 11}));
    EXPECT_FALSE(frame.cursor_visible);
}

TEST(TerminalNotice, SplitsTheMessageOnANarrowTerminal) {
    const Frame frame = terminal::size_notice_frame(30, 10);
    std::string all;
    for (int row = 1; row <= frame.rows; ++row) {
        for (int column = 1; column <= frame.columns; ++column) {
            all += frame.at(column, row).text();
        }
        all += '\n';
    }
    EXPECT_NE(all.find("Talvoren needs 80 x 24, this "), std::string::npos);
    EXPECT_NE(all.find("terminal is 30 x 10."), std::string::npos);
    EXPECT_NE(all.find("goes on at once."), std::string::npos);
    // A terminal too small for either line still gets cells, never a crash.
    EXPECT_EQ(terminal::size_notice_frame(5, 1).cells.size(), 5u);
}

// ---- 80 x 24 ----

TEST(TerminalTextFrame, TwentyFourRowsLeaveOutTheRowThatLosesLeast) {
    struct Row {
        const char* what;
        std::vector<int> rows_with_text;
        std::vector<int> repeated;  // blank rows in the colour of the row below
        int cursor_row;
        bool cursor_shown;
        int expected;
    };
    std::vector<int> all;
    for (int row = 1; row <= 25; ++row) {
        all.push_back(row);
    }
    std::vector<int> all_but_7_and_12 = all;
    std::erase(all_but_7_and_12, 7);
    std::erase(all_but_7_and_12, 12);
    std::vector<int> all_but_7_8_and_12 = all_but_7_and_12;
    std::erase(all_but_7_8_and_12, 8);
    const Row rows[] = {
        {"the menu: bottom row blank", {1, 8, 9, 12, 13, 20}, {}, 13, true, 25},
        {"bottom row used, top blank", {2, 25}, {}, 13, true, 1},
        {"a visible cursor's row stays", {2}, {}, 25, true, 1},
        {"a hidden cursor's row may go", {2}, {}, 25, false, 25},
        // Rows 7 and 8 blank in a blue window, row 12 blank and black.
        {"a blank row inside a window that repeats its neighbour",
         all_but_7_8_and_12,
         {7},
         5,
         true,
         8},
        {"else the lowest blank row", all_but_7_and_12, {}, 5, true, 12},
        {"no blank row, cursor low: the top goes", all, {}, 20, true, 1},
        {"no blank row, cursor high: the bottom goes", all, {}, 3, true, 25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TextConsole text;
        for (const int r : row.rows_with_text) {
            text.gotoxy(10, r);
            text.write("x", false);
        }
        for (const int r : row.repeated) {
            // Two blank rows of a blue window, r and the one below.
            text.textattr(0x17);
            for (const int k : {r, r + 1}) {
                for (int column = 1; column <= 80; ++column) {
                    text.gotoxy(column, k);
                    text.write(" ", false);
                }
            }
            text.textattr(0x07);
        }
        if (!row.cursor_shown) {
            text.set_cursor_shape(CursorShape::hidden);
        }
        text.gotoxy(4, row.cursor_row);
        EXPECT_EQ(terminal::omitted_text_row(text), row.expected);
    }
}

TEST(TerminalTextFrame, TwentyFourRowsShowTheRestInOrderWithTheCursor) {
    TextConsole text;
    for (int row = 1; row <= 24; ++row) {
        text.gotoxy(1, row);
        text.write(std::to_string(row), false);
    }
    text.gotoxy(5, 20);
    // Row 25 is blank and goes: the others keep their rows.
    Frame frame = terminal::text_frame(text, 80, 24, true);
    EXPECT_EQ(frame.at(1, 24).text(), "2");
    EXPECT_EQ(frame.cursor_row, 20);
    // With text on row 25 the blank row 1 goes instead: everything moves up a row.
    text.gotoxy(1, 1);
    text.write(" ", false);
    text.gotoxy(1, 25);
    text.write("Z", false);
    text.gotoxy(5, 20);
    frame = terminal::text_frame(text, 80, 24, true);
    EXPECT_EQ(frame.at(1, 1).text(), "2");
    EXPECT_EQ(frame.at(1, 24).text(), "Z");
    EXPECT_EQ(frame.cursor_row, 19);
    EXPECT_EQ(frame.cursor_column, 5);
    // Blinking text is judged by what it says, not by its blink phase.
    TextConsole blinking;
    blinking.gotoxy(1, 25);
    blinking.textattr(0x8C);
    blinking.write("hint", false);
    EXPECT_EQ(terminal::omitted_text_row(blinking), 1);
    EXPECT_EQ(terminal::text_frame(blinking, 80, 24, false).at(1, 24).bg, 0);
}

// ---- Title ----

TEST(TerminalTitle, SetsTheTitleWithOnlyPrintableText) {
    struct Row {
        std::string title;
        std::string expected;
    };
    const Row rows[] = {
        {"Talvoren: main menu", "Talvoren: main menu"},
        {"Talvoren: W1 Boston, MA, 79\xC2\xB0, 2483 mi",
         "Talvoren: W1 Boston, MA, 79\xC2\xB0, 2483 mi"},
        // The PC's own degree sign (CP437 F8) becomes the Unicode one.
        {"79\xF8", "79\xC2\xB0"},
        // Control characters, C1 controls and broken UTF-8 cannot end the command early.
        {"a\x1b]0;x\x07"
         "b\x9c",
         "a]0;xb\xC2\xA3"},
        {"a\xC2\x9B"
         "1m",
         "a1m"},
        {std::string(300, 'x'), std::string(200, 'x')},
        // Cut before a character that no longer fits, never inside it.
        {std::string(199, 'x') + "\xC2\xB0", std::string(199, 'x')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(terminal::title_sequence(row.title), "\x1b]2;" + row.expected + "\x07");
    }
}

// ---- Picture ----

TEST(TerminalPicture, AreaOnTheStandardTerminalIsTheCentred66By25) {
    EXPECT_EQ(terminal::picture_area(80, 25), (PictureArea{7, 0, 66, 25}));
}

TEST(TerminalPicture, AreaIsTheLargestCentredFourByThreeThatFits) {
    for (const auto& [columns, rows] : std::vector<std::pair<int, int>>{
             {80, 25}, {81, 25}, {132, 43}, {200, 50}, {100, 100}, {80, 200}, {1000, 400}}) {
        SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
        const PictureArea area = terminal::picture_area(columns, rows);
        EXPECT_GE(area.left, 0);
        EXPECT_GE(area.top, 0);
        EXPECT_LE(area.left + area.columns, columns);
        EXPECT_LE(area.top + area.rows, rows);
        EXPECT_LE(std::abs(2 * area.left + area.columns - columns), 1);
        EXPECT_LE(std::abs(2 * area.top + area.rows - rows), 1);
        // A cell is two pixels high: columns / (2 rows) = 4 / 3 to within a cell.
        EXPECT_LE(std::abs(3 * area.columns - 8 * area.rows), 8);
        // As large as fits, but never more cells than pixels.
        EXPECT_TRUE(area.columns >= columns - 2 || area.rows == std::min(rows, 240));
        EXPECT_LE(area.columns, 640);
        EXPECT_LE(area.rows, 240);
    }
}

std::vector<std::uint8_t> picture(std::uint8_t color) {
    return std::vector<std::uint8_t>(kGraphicsWidth * kGraphicsHeight, color);
}

TEST(TerminalPicture, ThinLinesSurviveTheScaling) {
    // A one-pixel line across a dark grey screen: a majority vote per box would lose it.
    std::vector<std::uint8_t> shown = picture(8);
    for (int x = 0; x < kGraphicsWidth; ++x) {
        shown[100 * kGraphicsWidth + x] = 14;
    }
    const std::vector<std::uint8_t> boxes = terminal::picture_boxes(shown, 66, 50);
    ASSERT_EQ(boxes.size(), 66u * 50u);
    // Box row 10 covers picture rows 96 to 105.
    for (int by = 0; by < 50; ++by) {
        for (int bx = 0; bx < 66; ++bx) {
            ASSERT_EQ(boxes[by * 66 + bx], by == 10 ? 14 : 8) << bx << "," << by;
        }
    }
}

TEST(TerminalPicture, EquallyCommonColoursGoByTheirShareOfTheBox) {
    std::vector<std::uint8_t> shown = picture(6);
    for (int y = 0; y < kGraphicsHeight; ++y) {
        for (int x = 0; x < kGraphicsWidth / 2; ++x) {
            shown[y * kGraphicsWidth + x] = 1;
        }
    }
    // The middle box covers x 213 to 425: 107 columns of blue, 106 of brown.
    EXPECT_EQ(terminal::picture_boxes(shown, 3, 1), (std::vector<std::uint8_t>{1, 1, 6}));
    EXPECT_EQ(terminal::picture_boxes(picture(3), 1, 1), std::vector<std::uint8_t>{3});
}

// Counting every pixel of every box, the plain way the scaling must agree with.
std::vector<std::uint8_t> boxes_counted_pixel_by_pixel(const std::vector<std::uint8_t>& shown,
                                                       int box_columns, int box_rows) {
    std::array<std::int64_t, 16> total{};
    for (const std::uint8_t pixel : shown) {
        ++total[pixel & 15];
    }
    std::vector<std::uint8_t> boxes;
    for (int by = 0; by < box_rows; ++by) {
        for (int bx = 0; bx < box_columns; ++bx) {
            std::array<std::int64_t, 16> count{};
            for (int y = by * kGraphicsHeight / box_rows; y < (by + 1) * kGraphicsHeight / box_rows;
                 ++y) {
                for (int x = bx * kGraphicsWidth / box_columns;
                     x < (bx + 1) * kGraphicsWidth / box_columns; ++x) {
                    ++count[shown[y * kGraphicsWidth + x] & 15];
                }
            }
            std::size_t best = 16;
            for (std::size_t c = 0; c < 16; ++c) {
                if (count[c] == 0) {
                    continue;
                }
                if (best == 16 || count[c] * total[best] > count[best] * total[c] ||
                    (count[c] * total[best] == count[best] * total[c] && count[c] > count[best])) {
                    best = c;
                }
            }
            boxes.push_back(static_cast<std::uint8_t>(best));
        }
    }
    return boxes;
}

TEST(TerminalPicture, BoxesAgreeWithCountingEveryPixel) {
    // Runs of random lengths, as maps are drawn, with single pixels and bytes above 15 among them.
    std::mt19937 random(7);
    std::vector<std::uint8_t> shown;
    while (shown.size() < std::size_t{kGraphicsWidth} * kGraphicsHeight) {
        const std::uint8_t color = static_cast<std::uint8_t>(random() % 20);
        const std::size_t run = random() % 4 == 0 ? 1 : random() % 90;
        shown.insert(shown.end(), run, color);
    }
    shown.resize(std::size_t{kGraphicsWidth} * kGraphicsHeight);
    for (const auto& [columns, rows] : std::vector<std::pair<int, int>>{
             {1, 1}, {3, 1}, {64, 48}, {128, 48}, {133, 77}, {160, 100}, {640, 480}, {639, 479}}) {
        EXPECT_EQ(terminal::picture_boxes(shown, columns, rows),
                  boxes_counted_pixel_by_pixel(shown, columns, rows))
            << columns << " x " << rows;
    }
}

TEST(TerminalPicture, RejectsWrongSizes) {
    EXPECT_TRUE(terminal::picture_boxes(std::vector<std::uint8_t>(100), 10, 10).empty());
    EXPECT_TRUE(terminal::picture_boxes(picture(0), 0, 10).empty());
    EXPECT_TRUE(terminal::picture_boxes(picture(0), 641, 10).empty());
    EXPECT_TRUE(terminal::picture_boxes(picture(0), 10, 481).empty());
    EXPECT_EQ(terminal::picture_boxes(picture(0), 640, 480).size(), 640u * 480u);
}

TEST(TerminalPicture, HalfBlocksPutTheUpperPixelInTheForeground) {
    struct Row {
        int upper, lower;
        bool bright_backgrounds;
        std::string_view glyph;
        int fg, bg;
    };
    const Row rows[] = {
        {1, 2, true, kUpperHalf, 1, 2},
        {1, 12, true, kUpperHalf, 1, 12},
        // The Linux console has only dark backgrounds: the bright half goes in front.
        {1, 12, false, kLowerHalf, 12, 1},
        {12, 1, false, kUpperHalf, 12, 1},
        {12, 12, false, kFullBlock, 12, 0},
        {9, 12, false, kUpperHalf, 9, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.upper) + "/" + std::to_string(row.lower));
        const TermCell cell = terminal::half_block(row.upper, row.lower, row.bright_backgrounds);
        EXPECT_EQ(cell.text(), row.glyph);
        EXPECT_EQ(cell.fg, row.fg);
        EXPECT_EQ(cell.bg, row.bg);
    }
}

TEST(TerminalPicture, GraphicsFrameShowsTheSurfaceCentred) {
    GraphicsSurface graphics;
    graphics.set_background(1);  // pixels of colour 0 show blue
    for (int x = 0; x < kGraphicsWidth; ++x) {
        graphics.put_pixel(x, kGraphicsHeight - 1, 14);
    }
    const Frame frame = terminal::graphics_frame(graphics, 80, 25, true);
    EXPECT_FALSE(frame.cursor_visible);
    EXPECT_EQ(frame.at(7, 1), TermCell::make(" ", 7, 0));
    EXPECT_EQ(frame.at(74, 25), TermCell::make(" ", 7, 0));
    EXPECT_EQ(frame.at(8, 1), TermCell::make(kUpperHalf, 1, 1));
    EXPECT_EQ(frame.at(73, 24), TermCell::make(kUpperHalf, 1, 1));
    // The bottom picture row is the lower half of the last cell row.
    EXPECT_EQ(frame.at(40, 25), TermCell::make(kUpperHalf, 1, 14));
}

// ---- Drawing a frame ----

Frame row_frame(std::string_view glyphs, std::vector<std::pair<int, int>> colors) {
    Frame frame = Frame::blank(static_cast<int>(glyphs.size()), 1);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        frame.at(static_cast<int>(i) + 1, 1) =
            TermCell::make(glyphs.substr(i, 1), colors[i].first, colors[i].second);
    }
    return frame;
}

TEST(TerminalFrameUpdate, FirstFrameIsDrawnWholeWithColourChangesOnly) {
    const Frame frame = row_frame("abc", {{7, 0}, {7, 0}, {14, 1}});
    EXPECT_EQ(terminal::frame_update(Frame{}, frame, ColorDepth::ansi16),
              "\x1b[1;1H\x1b[0;37;40mab\x1b[93;44mc");
    EXPECT_EQ(terminal::frame_update(Frame{}, frame, ColorDepth::xterm256),
              "\x1b[1;1H\x1b[0;38;5;248;48;5;16mab\x1b[38;5;227;48;5;19mc");
}

TEST(TerminalFrameUpdate, RedrawsOnlyChangedCells) {
    const Frame before = row_frame("abcd", {{7, 0}, {7, 0}, {7, 0}, {7, 0}});
    const Frame after = row_frame("abXd", {{7, 0}, {7, 0}, {6, 0}, {7, 0}});
    EXPECT_EQ(terminal::frame_update(before, after, ColorDepth::ansi16), "\x1b[1;3H\x1b[0;33;40mX");
    EXPECT_EQ(terminal::frame_update(after, after, ColorDepth::ansi16), "");
    // A new size redraws everything.
    Frame wider = Frame::blank(5, 1);
    EXPECT_EQ(terminal::frame_update(after, wider, ColorDepth::ansi16),
              "\x1b[1;1H\x1b[0;37;40m     ");
}

TEST(TerminalFrameUpdate, PlacesShowsAndHidesTheCursor) {
    Frame hidden = row_frame("ab", {{7, 0}, {7, 0}});
    Frame shown = hidden;
    shown.cursor_visible = true;
    shown.cursor_column = 2;
    EXPECT_EQ(terminal::frame_update(hidden, shown, ColorDepth::ansi16), "\x1b[1;2H\x1b[?25h");
    EXPECT_EQ(terminal::frame_update(shown, hidden, ColorDepth::ansi16), "\x1b[?25l");
    EXPECT_EQ(terminal::frame_update(shown, shown, ColorDepth::ansi16), "");
    // The cursor is hidden while cells change under it.
    Frame changed = shown;
    changed.at(1, 1) = TermCell::make("z", 7, 0);
    EXPECT_EQ(terminal::frame_update(shown, changed, ColorDepth::ansi16),
              "\x1b[?25l\x1b[1;1H\x1b[0;37;40mz\x1b[1;2H\x1b[?25h");
}

// ---- Against a pseudo-terminal ----

constexpr Profile kProfile256{ColorDepth::xterm256, false, 50};
constexpr Profile kProfile16{ColorDepth::ansi16, false, 50};

class TerminalDisplayOnPty : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        ASSERT_EQ(::tcgetattr(pty.slave(), &original), 0);
    }

    PseudoTerminal pty{80, 25};
    termios original{};
    TextConsole text;
    GraphicsSurface graphics;
};

TEST_F(TerminalDisplayOnPty, TakesOverTheTerminalAndGivesItBack) {
    {
        TerminalDisplay display(pty.slave(), pty.slave(), kProfile16);
        EXPECT_NE(pty.wait_for("\x1b[?1049h\x1b[?25l"), std::string::npos);
        termios raw{};
        ASSERT_EQ(::tcgetattr(pty.slave(), &raw), 0);
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_NE(raw.c_lflag & ISIG, 0u);

        display.release();
        const std::size_t restored = pty.wait_for(kRestore);
        ASSERT_NE(restored, std::string::npos);
        termios back{};
        ASSERT_EQ(::tcgetattr(pty.slave(), &back), 0);
        EXPECT_EQ(back.c_lflag, original.c_lflag);
        EXPECT_EQ(back.c_iflag, original.c_iflag);
        EXPECT_EQ(back.c_oflag, original.c_oflag);
        EXPECT_EQ(back.c_cflag, original.c_cflag);
        // Nothing is shown after the release, and the destructor gives back nothing twice.
        display.present(ScreenMode::text, text, graphics);
    }
    ASSERT_EQ(::write(pty.slave(), "END", 3), 3);
    ASSERT_NE(pty.wait_for("END"), std::string::npos);
    EXPECT_TRUE(pty.output().ends_with(std::string(kRestore) + "END"));
}

TEST_F(TerminalDisplayOnPty, NamesTheScreenInTheTitleAndGivesTheCallersBack) {
    {
        TerminalDisplay display(pty.slave(), pty.slave(), kProfile16);
        // The caller's title is saved before ours is set.
        const std::size_t pushed = pty.wait_for("\x1b[22;0t");
        ASSERT_NE(pushed, std::string::npos);
        display.set_title("Talvoren: main menu");
        const std::size_t set = pty.wait_for("\x1b]2;Talvoren: main menu\x07", pushed);
        ASSERT_NE(set, std::string::npos);
        // The same title is not sent again; a new one is.
        display.set_title("Talvoren: main menu");
        display.set_title("Talvoren: editor");
        ASSERT_NE(pty.wait_for("\x1b]2;Talvoren: editor\x07", set), std::string::npos);
        EXPECT_EQ(pty.output().find("Talvoren: main menu", set), std::string::npos);
        display.release();
        ASSERT_NE(pty.wait_for(std::string(terminal::kPopTitle) + std::string(kRestore), set),
                  std::string::npos);
        // Nothing goes to the terminal after the release.
        display.set_title("Talvoren: later");
    }
    ASSERT_EQ(::write(pty.slave(), "END", 3), 3);
    ASSERT_NE(pty.wait_for("END"), std::string::npos);
    EXPECT_EQ(pty.output().find("later"), std::string::npos);
}

TEST_F(TerminalDisplayOnPty, LinuxConsoleGetsNoTitle) {
    {
        TerminalDisplay display(pty.slave(), pty.slave(), {ColorDepth::ansi16, true, 50});
        display.set_title("Talvoren: main menu");
    }
    ASSERT_NE(pty.wait_for("\x1b[2J"), std::string::npos);
    EXPECT_EQ(pty.output().find("\x1b]2;"), std::string::npos);
    EXPECT_EQ(pty.output().find("22;0t"), std::string::npos);
}

TEST_F(TerminalDisplayOnPty, LinuxConsoleIsClearedInsteadOfUsingTheAlternateScreen) {
    { TerminalDisplay display(pty.slave(), pty.slave(), {ColorDepth::ansi16, true, 50}); }
    EXPECT_NE(pty.wait_for("\x1b[0m\x1b[?25h\x1b[H\x1b[2J"), std::string::npos);
    EXPECT_EQ(pty.output().find("1049"), std::string::npos);
}

TEST_F(TerminalDisplayOnPty, DrawsTextCellsInTheTerminalsColours) {
    text.textattr(0x16);  // brown on blue
    text.write("A", false);
    {
        TerminalDisplay display(pty.slave(), pty.slave(), kProfile256);
        display.present(ScreenMode::text, text, graphics);
        EXPECT_NE(pty.wait_for("\x1b[1;1H\x1b[0;38;5;130;48;5;19mA"), std::string::npos);
        // The cursor stands after the A, shown.
        EXPECT_NE(pty.wait_for("\x1b[1;2H\x1b[?25h"), std::string::npos);
    }
    {
        TerminalDisplay display(pty.slave(), pty.slave(), kProfile16);
        display.present(ScreenMode::text, text, graphics);
        EXPECT_NE(pty.wait_for("\x1b[1;1H\x1b[0;33;44mA"), std::string::npos);
    }
}

TEST_F(TerminalDisplayOnPty, DrawsGraphicsAsHalfBlocks) {
    graphics.set_background(14);
    TerminalDisplay display(pty.slave(), pty.slave(), kProfile16);
    display.present(ScreenMode::graphics, text, graphics);
    const std::string yellow_cell = "\x1b[93;103m" + std::string(kUpperHalf);
    EXPECT_NE(pty.wait_for(yellow_cell), std::string::npos);
}

TEST_F(TerminalDisplayOnPty, ShowsANoticeOnASmallTerminal) {
    pty.resize(60, 20);
    TerminalDisplay display(pty.slave(), pty.slave(), kProfile16);
    display.present(ScreenMode::text, text, graphics);
    EXPECT_NE(pty.wait_for("Talvoren needs 80 x 24, this terminal is 60 x 20."), std::string::npos);
}

TEST_F(TerminalDisplayOnPty, RepaintsAfterAResize) {
    TerminalDisplay display(pty.slave(), pty.slave(), kProfile16);
    display.present(ScreenMode::text, text, graphics);
    pty.resize(70, 24);
    // The pseudo-terminal is nobody's controlling terminal here, so the signal is sent by hand.
    std::raise(SIGWINCH);
    pty.type("q");
    EXPECT_EQ(display.wait_key(), Key::plain('q'));
    EXPECT_NE(pty.wait_for("this terminal is 70 x 24"), std::string::npos);
}

TEST_F(TerminalDisplayOnPty, BringsKeysBack) {
    TerminalDisplay display(pty.slave(), pty.slave(), kProfile16);
    display.present(ScreenMode::text, text, graphics);
    const std::vector<std::pair<std::string, Key>> cases = {
        {"\x1bOP", Key::extended(kScanF1)},
        {"\x1b[[B", Key::extended(kScanF2)},
        {"\x1b[6~", Key::extended(kScanPgDn)},
        {"\r", Key::plain(kKeyEnter)},
        {"\x7f", Key::plain(kKeyBackspace)},
        {"\xC3\xA9", Key::plain(0x82)},
        // A lone Escape comes back once the wait for a sequence has run out.
        {"\x1b", Key::plain(kKeyEscape)},
    };
    for (const auto& [bytes, key] : cases) {
        SCOPED_TRACE(bytes);
        pty.type(bytes);
        EXPECT_EQ(display.wait_key(), key);
    }
}

TEST_F(TerminalDisplayOnPty, AWakeShowsTheNewTitleAndGoesOnWaiting) {
    TerminalDisplay display(pty.slave(), pty.slave(), kProfile16);
    display.set_title("Talvoren: W1 Boston, MA, 79\xC2\xB0, 2483 mi");
    display.present(ScreenMode::text, text, graphics);
    std::atomic<int> wakes = 0;
    display.on_wake([&] {
        ++wakes;
        display.set_title("Talvoren: W1 Boston, MA, 79\xC2\xB0, 2483 mi | rotator: at 79\xC2\xB0");
    });
    const std::size_t drawn =
        pty.wait_for("\x1b]2;Talvoren: W1 Boston, MA, 79\xC2\xB0, 2483 mi\x07");
    ASSERT_NE(drawn, std::string::npos);
    auto key = std::async(std::launch::async, [&] { return display.wait_key(); });
    // Woken from this thread while the other waits in poll.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    display.wake();
    const std::string titled =
        "\x1b]2;Talvoren: W1 Boston, MA, 79\xC2\xB0, 2483 mi | rotator: at 79\xC2\xB0\x07";
    const std::size_t shown = pty.wait_for(titled, drawn);
    ASSERT_NE(shown, std::string::npos);
    // No key for the wake, and nothing but the title written: the screen stays as it was.
    EXPECT_EQ(key.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(pty.output().size(), shown);
    pty.type("k");
    EXPECT_EQ(key.get(), Key::plain('k'));
}

TEST_F(TerminalDisplayOnPty, BlinksWhileWaitingForAKey) {
    text.set_cursor_shape(CursorShape::hidden);
    text.textattr(0x87);  // blinking light grey on black
    text.write("B", false);
    TerminalDisplay display(pty.slave(), pty.slave(), kProfile16);
    display.present(ScreenMode::text, text, graphics);
    auto key = std::async(std::launch::async, [&] { return display.wait_key(); });
    const std::size_t off = pty.wait_for("\x1b[1;1H\x1b[0;37;40m ");
    EXPECT_NE(off, std::string::npos);
    EXPECT_NE(pty.wait_for("\x1b[1;1H\x1b[0;37;40mB", off), std::string::npos);
    pty.type("k");
    EXPECT_EQ(key.get(), Key::plain('k'));
}

TEST_F(TerminalDisplayOnPty, GivesEscapesOnceTheTerminalHasGone) {
    TerminalDisplay display(pty.slave(), pty.slave(), kProfile16);
    display.present(ScreenMode::text, text, graphics);
    pty.type("a");
    EXPECT_EQ(display.wait_key(), Key::plain('a'));
    pty.close_master();
    EXPECT_EQ(display.wait_key(), Key::plain(kKeyEscape));
    EXPECT_EQ(display.wait_key(), Key::plain(kKeyEscape));
    // Drawing on a terminal that has gone fails quietly.
    display.present(ScreenMode::text, text, graphics);
}

// ---- Graphics detection on a pseudo-terminal ----

constexpr Profile kAskingProfile{ColorDepth::ansi16, false, 50, true};

TEST_F(TerminalDisplayOnPty, TerminalThatNeverAnswersGetsHalfBlocks) {
    TerminalDisplay display(pty.slave(), pty.slave(), kAskingProfile);
    EXPECT_NE(pty.wait_for(terminal::kGraphicsQuery), std::string::npos);
    EXPECT_EQ(display.graphics_mode(), terminal::GraphicsMode::half_blocks);
    display.present(ScreenMode::graphics, text, graphics);
    EXPECT_NE(pty.wait_for(kUpperHalf), std::string::npos);
    // The attributes arriving late are swallowed, not taken for keys.
    pty.type("\x1b[?63;1;2;4;6;9;15;22cz");
    EXPECT_EQ(display.wait_key(), Key::plain('z'));
}

TEST_F(TerminalDisplayOnPty, NeverAsksWhenTheProfileSaysNo) {
    TerminalDisplay display(pty.slave(), pty.slave(), kProfile16);
    display.present(ScreenMode::text, text, graphics);
    pty.wait_for("\x1b[?25l");
    EXPECT_EQ(pty.output().find("\x1b[c"), std::string::npos);
}

TEST_F(TerminalDisplayOnPty, RepliesDoNotLeakIntoTheKeys) {
    // Keys typed while the query runs come through; those after the attributes too.
    auto answered = answer_query(pty, "k\x1b[?2;0;1000;1000S\x1b[6;17;9t\x1b[?63;1;2;4c\x1bOPx");
    TerminalDisplay display(pty.slave(), pty.slave(), kAskingProfile);
    answered.get();
    EXPECT_EQ(display.graphics_mode(), terminal::GraphicsMode::sixel);
    EXPECT_EQ(display.wait_key(), Key::plain('k'));
    EXPECT_EQ(display.wait_key(), Key::extended(kScanF1));
    EXPECT_EQ(display.wait_key(), Key::plain('x'));
}

TEST_F(TerminalDisplayOnPty, SixelTerminalGetsTheImageAndTextComesBackAfterIt) {
    auto answered = answer_query(pty, "\x1b[?2;0;1000;1000S\x1b[?63;1;2;4c");
    TerminalDisplay display(pty.slave(), pty.slave(), kAskingProfile);
    answered.get();
    display.present(ScreenMode::graphics, text, graphics);
    const std::size_t image = pty.wait_for("\x1b[1;1H\x1bP0;1;0q\"1;1;640;480");
    ASSERT_NE(image, std::string::npos);
    text.write("T", false);
    display.present(ScreenMode::text, text, graphics);
    EXPECT_NE(pty.wait_for("\x1b[0m\x1b[2J", image), std::string::npos);
    EXPECT_NE(pty.wait_for("T", image), std::string::npos);
}

TEST_F(TerminalDisplayOnPty, KittyImageIsDeletedForTextAndOnRelease) {
    auto answered = answer_query(pty, "\x1b_Gi=31;OK\x1b\\\x1b[?62;c");
    TerminalDisplay display(pty.slave(), pty.slave(), kAskingProfile);
    answered.get();
    ASSERT_EQ(display.graphics_mode(), terminal::GraphicsMode::kitty);
    display.present(ScreenMode::graphics, text, graphics);
    // Placed over the centred 66 x 25 cells.
    std::size_t at = pty.wait_for("\x1b[1;8H\x1b_Ga=T,f=24,s=640,v=480,o=z,i=1,q=2,C=1,c=66,r=25");
    ASSERT_NE(at, std::string::npos);
    display.present(ScreenMode::text, text, graphics);
    at = pty.wait_for(terminal::kKittyDelete, at);
    ASSERT_NE(at, std::string::npos);
    display.present(ScreenMode::graphics, text, graphics);
    at = pty.wait_for("\x1b_Ga=T", at);
    ASSERT_NE(at, std::string::npos);
    display.release();
    EXPECT_NE(pty.wait_for(std::string(terminal::kKittyDelete) + std::string(kRestore), at),
              std::string::npos);
}

TEST_F(TerminalDisplayOnPty, AStockXtermsAnswersGiveItTrueColour) {
    // What xterm 379 answered with TERM=xterm on Debian 12.
    auto answered = answer_query(pty,
                                 "\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b]4;15;rgb:ffff/ffff/ffff\x1b\\"
                                 "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\\x1b[?64;1;2;6;9;15;22;28c");
    TerminalDisplay display(pty.slave(), pty.slave(), kAskingProfile);
    answered.get();
    EXPECT_EQ(display.color_depth(), ColorDepth::truecolor);
    EXPECT_NE(pty.output().find(terminal::kColorQuery), std::string::npos);
    text.textattr(0x76);  // brown on light grey, the menu's key legend
    text.write("F1", false);
    display.present(ScreenMode::text, text, graphics);
    EXPECT_NE(pty.wait_for("\x1b[0;38;2;170;85;0;48;2;170;170;170mF1"), std::string::npos);
}

TEST(TerminalDisplayOnPipe, WorksWithoutATerminal) {
    std::array<int, 2> keys{};
    std::array<int, 2> screen{};
    ASSERT_EQ(::pipe(keys.data()), 0);
    ASSERT_EQ(::pipe(screen.data()), 0);
    // A whole 80 x 25 frame fits in the pipe, so nothing has to read while it is written.
    TextConsole text;
    GraphicsSurface graphics;
    {
        TerminalDisplay display(keys[0], screen[1], kProfile16);
        display.present(ScreenMode::text, text, graphics);
        ASSERT_EQ(::write(keys[1], "\x1b[A", 3), 3);
        EXPECT_EQ(display.wait_key(), Key::extended(kScanUp));
        ::close(keys[1]);
        EXPECT_EQ(display.wait_key(), Key::plain(kKeyEscape));
    }
    ::close(screen[1]);
    std::string out;
    std::array<char, 4096> buffer{};
    for (ssize_t n; (n = ::read(screen[0], buffer.data(), buffer.size())) > 0;) {
        out.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(keys[0]);
    ::close(screen[0]);
    EXPECT_EQ(out.rfind("\x1b[?1049h", 0), 0u);
    // Without a terminal size the PC's 80 x 25 is drawn.
    EXPECT_NE(out.find("\x1b[25;1H"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[26;1H"), std::string::npos);
    EXPECT_TRUE(out.ends_with(kRestore));
}

}  // namespace
}  // namespace platform
