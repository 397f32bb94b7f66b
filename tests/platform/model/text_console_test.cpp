#include "platform/model/text_console.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
namespace {

// The main menu window: screen columns 9 to 71, rows 7 to 20.
constexpr int kLeft = 9, kTop = 7, kRight = 71, kBottom = 20;
constexpr int kWidth = kRight - kLeft + 1;
constexpr int kHeight = kBottom - kTop + 1;

// Characters of one screen row between two screen columns, inclusive.
std::string screen_text(const TextConsole& con, int row, int from, int to) {
    std::string text;
    for (int column = from; column <= to; ++column) {
        text += static_cast<char>(con.at(column, row).ch);
    }
    return text;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));  // after the last line feed: empty when it ends one
    return lines;
}

std::size_t code_points(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

// A screen whose every cell tells which row it is on: outside the menu window the capital
// of its screen row ('A' for row 1) in 0x1e, inside it the small letter of its window row
// ('a' for row 1) in 0x70. A row that moves, inside or beside the window, shows.
class MenuWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        std::array<std::uint8_t, kTextScreenBytes> screen{};
        for (int row = 1; row <= kTextRows; ++row) {
            for (int column = 1; column <= kTextColumns; ++column) {
                const bool inside =
                    column >= kLeft && column <= kRight && row >= kTop && row <= kBottom;
                const auto at =
                    static_cast<std::size_t>(((row - 1) * kTextColumns + column - 1) * 2);
                screen[at] = static_cast<std::uint8_t>(inside ? 'a' + row - kTop : 'A' + row - 1);
                screen[at + 1] = inside ? 0x70 : 0x1e;
            }
        }
        ASSERT_TRUE(con.put_text(1, 1, kTextColumns, kTextRows, screen.data()));
        con.window(kLeft, kTop, kRight, kBottom);
        con.textattr(0x20);
    }

    // Every cell outside the window is as SetUp left it.
    void expect_outside_untouched() const {
        for (int row = 1; row <= kTextRows; ++row) {
            for (int column = 1; column <= kTextColumns; ++column) {
                if (column >= kLeft && column <= kRight && row >= kTop && row <= kBottom) {
                    continue;
                }
                ASSERT_EQ(con.at(column, row), (Cell{outside(row), 0x1e})) << column << "," << row;
            }
        }
    }

    std::string window_row(int row) const {
        return screen_text(con, kTop + row - 1, kLeft, kRight);
    }
    static std::uint8_t outside(int screen_row) {
        return static_cast<std::uint8_t>('A' + screen_row - 1);
    }
    static std::string letters(int row) {
        return std::string(kWidth, static_cast<char>('a' + row - 1));
    }

    TextConsole con;
};

TEST(TextConsole, StartsBlankWithTheWholeScreenAsWindow) {
    const TextConsole con;
    for (int row = 1; row <= kTextRows; ++row) {
        for (int column = 1; column <= kTextColumns; ++column) {
            ASSERT_EQ(con.at(column, row), (Cell{' ', 0x07})) << column << "," << row;
        }
    }
    EXPECT_EQ(con.window_left(), 1);
    EXPECT_EQ(con.window_top(), 1);
    EXPECT_EQ(con.window_right(), kTextColumns);
    EXPECT_EQ(con.window_bottom(), kTextRows);
    EXPECT_EQ(con.cursor_column(), 1);
    EXPECT_EQ(con.cursor_row(), 1);
    EXPECT_EQ(con.attribute(), 0x07);
    EXPECT_EQ(con.cursor_shape(), CursorShape::normal);
}

TEST(TextConsole, WindowMovesTheCursorToItsTopLeft) {
    TextConsole con;
    con.gotoxy(40, 12);
    con.window(kLeft, kTop, kRight, kBottom);
    EXPECT_EQ(con.cursor_column(), kLeft);
    EXPECT_EQ(con.cursor_row(), kTop);
    EXPECT_EQ(con.wherex(), 1);
    EXPECT_EQ(con.wherey(), 1);

    con.gotoxy(25, 3);
    EXPECT_EQ(con.wherex(), 25);
    EXPECT_EQ(con.wherey(), 3);
    EXPECT_EQ(con.cursor_column(), kLeft + 24);
    EXPECT_EQ(con.cursor_row(), kTop + 2);

    con.gotoxy(kWidth, kHeight);  // the bottom-right cell is inside
    EXPECT_EQ(con.cursor_column(), kRight);
    EXPECT_EQ(con.cursor_row(), kBottom);
}

TEST(TextConsole, IgnoresWindowsThatDoNotFitTheScreen) {
    struct Rect {
        int left, top, right, bottom;
    };
    const Rect bad[] = {
        {0, 1, 80, 25},  {1, 0, 80, 25}, {1, 1, 81, 25},       {1, 1, 80, 26},
        {30, 5, 29, 10}, {10, 8, 20, 7}, {INT_MIN, 1, 10, 10}, {1, 1, INT_MAX, INT_MAX},
    };
    for (const Rect& r : bad) {
        TextConsole con;
        con.window(kLeft, kTop, kRight, kBottom);
        con.gotoxy(5, 6);
        con.window(r.left, r.top, r.right, r.bottom);
        EXPECT_EQ(con.window_left(), kLeft)
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_EQ(con.window_top(), kTop);
        EXPECT_EQ(con.window_right(), kRight);
        EXPECT_EQ(con.window_bottom(), kBottom);
        EXPECT_EQ(con.wherex(), 5);
        EXPECT_EQ(con.wherey(), 6);
    }
}

TEST(TextConsole, IgnoresGotoxyOutsideTheWindow) {
    const std::array<std::array<int, 2>, 8> outside = {{
        {0, 1},
        {1, 0},
        {kWidth + 1, 1},
        {1, kHeight + 1},
        {-3, 5},
        {kRight, kBottom},  // the window's corner in screen terms is far outside it
        {INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN},
    }};
    for (const auto& [column, row] : outside) {
        TextConsole con;
        con.window(kLeft, kTop, kRight, kBottom);
        con.gotoxy(7, 4);
        con.gotoxy(column, row);
        EXPECT_EQ(con.wherex(), 7) << column << "," << row;
        EXPECT_EQ(con.wherey(), 4) << column << "," << row;
    }
}

TEST(TextConsole, ColourCallsSetTheirOwnBitsOfTheAttribute) {
    struct Case {
        std::uint8_t before;
        bool background;
        int color;
        std::uint8_t after;
    };
    const Case cases[] = {
        {0x07, false, 14, 0x0e},   // foreground only
        {0x17, false, 3, 0x13},    // background kept
        {0x17, false, 132, 0x94},  // red plus 128 blinks
        {0x94, false, 4, 0x14},    // a colour without 128 stops the blink
        {0x07, false, 15, 0x0f},   // bright colours use bit 3
        {0x0e, true, 6, 0x6e},     // background only
        {0x8e, true, 1, 0x9e},     // blink and foreground kept
        {0x0e, true, 9, 0x1e},     // backgrounds are 0 to 7
    };
    for (const Case& c : cases) {
        TextConsole con;
        con.textattr(c.before);
        if (c.background) {
            con.textbackground(c.color);
        } else {
            con.textcolor(c.color);
        }
        EXPECT_EQ(con.attribute(), c.after)
            << (c.background ? "background " : "colour ") << c.color << " over " << int{c.before};
    }
}

TEST_F(MenuWindow, ClrscrBlanksOnlyTheWindowInTheCurrentAttribute) {
    con.gotoxy(30, 9);
    con.clrscr();
    for (int row = kTop; row <= kBottom; ++row) {
        for (int column = kLeft; column <= kRight; ++column) {
            ASSERT_EQ(con.at(column, row), (Cell{' ', 0x20})) << column << "," << row;
        }
    }
    expect_outside_untouched();
    EXPECT_EQ(con.wherex(), 1);
    EXPECT_EQ(con.wherey(), 1);
}

TEST_F(MenuWindow, ClreolBlanksFromTheCursorToTheWindowEdge) {
    con.gotoxy(20, 5);
    con.clreol();
    EXPECT_EQ(window_row(5), letters(5).substr(0, 19) + std::string(kWidth - 19, ' '));
    EXPECT_EQ(con.at(kLeft + 18, kTop + 4).attr, 0x70);
    EXPECT_EQ(con.at(kLeft + 19, kTop + 4).attr, 0x20);
    EXPECT_EQ(con.at(kRight, kTop + 4).attr, 0x20);
    EXPECT_EQ(window_row(4), letters(4));
    EXPECT_EQ(window_row(6), letters(6));
    expect_outside_untouched();
    EXPECT_EQ(con.wherex(), 20);
    EXPECT_EQ(con.wherey(), 5);
}

TEST_F(MenuWindow, WritesGlyphsAtTheCursorInTheCurrentAttribute) {
    con.gotoxy(3, 2);
    con.write("Q3\xDB%s", true);
    EXPECT_EQ(window_row(2), "bbQ3\xDB%s" + letters(2).substr(7));
    EXPECT_EQ(con.at(kLeft + 1, kTop + 1).attr, 0x70);
    for (int column = kLeft + 2; column <= kLeft + 6; ++column) {
        EXPECT_EQ(con.at(column, kTop + 1).attr, 0x20);
    }
    EXPECT_EQ(con.wherex(), 8);
    EXPECT_EQ(con.wherey(), 2);
}

// A row as wide as the window, written at its column 1.
const std::string kFullRow = [] {
    std::string row;
    for (int i = 0; i < kWidth; ++i) {
        row += static_cast<char>('0' + i % 10);
    }
    return row;
}();

TEST_F(MenuWindow, FullRowMovesTheCursorToTheNextRow) {
    for (const bool scroll : {true, false}) {
        con.gotoxy(1, 3);
        con.write(kFullRow, scroll);
        EXPECT_EQ(window_row(3), kFullRow);
        EXPECT_EQ(con.wherex(), 1) << scroll;
        // Without scrolling the cursor stays on the row it filled.
        EXPECT_EQ(con.wherey(), scroll ? 4 : 3) << scroll;
    }
    EXPECT_EQ(window_row(4), letters(4));
    expect_outside_untouched();
}

TEST_F(MenuWindow, FullLastRowScrollsOnlyTheWindow) {
    con.gotoxy(1, kHeight);
    con.write(kFullRow, true);
    for (int row = 1; row < kHeight - 1; ++row) {
        EXPECT_EQ(window_row(row), letters(row + 1)) << row;
    }
    EXPECT_EQ(window_row(kHeight - 1), kFullRow);
    EXPECT_EQ(con.at(kLeft, kBottom - 1).attr, 0x20);
    for (int column = kLeft; column <= kRight; ++column) {
        EXPECT_EQ(con.at(column, kBottom), (Cell{' ', 0x20})) << column;
    }
    expect_outside_untouched();
    EXPECT_EQ(con.wherex(), 1);
    EXPECT_EQ(con.wherey(), kHeight);
}

TEST_F(MenuWindow, FullLastRowWithoutScrollStaysOnThatRow) {
    con.gotoxy(1, kHeight);
    con.write(kFullRow, false);
    for (int row = 1; row < kHeight; ++row) {
        EXPECT_EQ(window_row(row), letters(row)) << row;
    }
    EXPECT_EQ(window_row(kHeight), kFullRow);
    expect_outside_untouched();
    EXPECT_EQ(con.wherex(), 1);
    EXPECT_EQ(con.wherey(), kHeight);

    // The next row written there replaces it in place.
    con.write(std::string(kWidth, '*'), false);
    EXPECT_EQ(window_row(kHeight), std::string(kWidth, '*'));
    EXPECT_EQ(window_row(kHeight - 1), letters(kHeight - 1));
}

TEST_F(MenuWindow, TextLongerThanTheWindowWrapsOntoTheNextRow) {
    con.gotoxy(60, 2);
    con.write("ABCDEFG", true);
    EXPECT_EQ(window_row(2), letters(2).substr(0, 59) + "ABCD");
    EXPECT_EQ(window_row(3), "EFG" + letters(3).substr(3));
    EXPECT_EQ(con.wherex(), 4);
    EXPECT_EQ(con.wherey(), 3);
    expect_outside_untouched();
}

TEST_F(MenuWindow, LineFeedOnlyMovesDownAndCarriageReturnOnlyToColumnOne) {
    con.gotoxy(10, 2);
    con.write("\n", true);
    EXPECT_EQ(con.wherex(), 10);
    EXPECT_EQ(con.wherey(), 3);
    con.write("\r", true);
    EXPECT_EQ(con.wherex(), 1);
    EXPECT_EQ(con.wherey(), 3);
    con.write("xy\r\nz", true);
    EXPECT_EQ(window_row(3), "xy" + letters(3).substr(2));
    EXPECT_EQ(window_row(4), "z" + letters(4).substr(1));
    for (int row = 1; row <= kHeight; ++row) {
        if (row != 3 && row != 4) {
            EXPECT_EQ(window_row(row), letters(row)) << row;
        }
    }
    expect_outside_untouched();
}

TEST_F(MenuWindow, LineFeedOnTheLastRowScrollsOnlyWhenAllowed) {
    con.gotoxy(10, kHeight);
    con.write("\n", false);
    EXPECT_EQ(window_row(1), letters(1));
    EXPECT_EQ(window_row(kHeight), letters(kHeight));
    EXPECT_EQ(con.wherex(), 10);
    EXPECT_EQ(con.wherey(), kHeight);

    con.write("\n", true);
    EXPECT_EQ(window_row(1), letters(2));
    EXPECT_EQ(window_row(kHeight - 1), letters(kHeight));
    EXPECT_EQ(window_row(kHeight), std::string(kWidth, ' '));
    EXPECT_EQ(con.at(kLeft, kBottom).attr, 0x20);
    EXPECT_EQ(con.wherex(), 10);
    EXPECT_EQ(con.wherey(), kHeight);
    expect_outside_untouched();
}

TEST(TextConsole, OneRowWindowScrollsToABlankRow) {
    TextConsole con;
    con.window(5, 10, 8, 10);
    con.textattr(0x4f);
    con.write("abcd", true);
    EXPECT_EQ(screen_text(con, 10, 4, 9), "      ");
    EXPECT_EQ(con.at(5, 10).attr, 0x4f);
    EXPECT_EQ(con.at(4, 10).attr, 0x07);
    EXPECT_EQ(con.wherex(), 1);
    EXPECT_EQ(con.wherey(), 1);
}

TEST_F(MenuWindow, PutTextAndGetTextUseScreenCoordinatesWhateverTheWindow) {
    // A block straddling the window's left edge and the rows above it.
    constexpr int left = 5, top = 5, right = 12, bottom = 8;
    std::vector<std::uint8_t> block;
    for (int i = 0; i < (right - left + 1) * (bottom - top + 1); ++i) {
        block.push_back(static_cast<std::uint8_t>('A' + i % 26));
        block.push_back(static_cast<std::uint8_t>(i));
    }
    con.gotoxy(4, 4);
    ASSERT_TRUE(con.put_text(left, top, right, bottom, block.data()));
    EXPECT_EQ(con.at(5, 5), (Cell{'A', 0}));
    EXPECT_EQ(con.at(12, 5), (Cell{'H', 7}));
    EXPECT_EQ(con.at(5, 6), (Cell{'I', 8}));
    EXPECT_EQ(con.at(12, 8), (Cell{'F', 31}));
    EXPECT_EQ(con.at(4, 5), (Cell{outside(5), 0x1e}));
    EXPECT_EQ(con.at(13, 8), (Cell{'a' + 1, 0x70}));

    con.window(40, 15, 50, 20);
    std::vector<std::uint8_t> back(block.size(), 0xAA);
    ASSERT_TRUE(con.get_text(left, top, right, bottom, back.data()));
    EXPECT_EQ(back, block);
    EXPECT_EQ(con.wherex(), 1);  // neither call moves the cursor
    EXPECT_EQ(con.wherey(), 1);
}

TEST(TextConsole, WholeScreenCopyHoldsEveryCellInRowOrder) {
    TextConsole con;
    con.gotoxy(80, 25);
    con.textattr(0x9c);
    con.write("Z", false);
    con.gotoxy(2, 1);
    con.textattr(0x31);
    con.write("Y", false);
    std::array<std::uint8_t, kTextScreenBytes> screen{};
    ASSERT_TRUE(con.get_text(1, 1, kTextColumns, kTextRows, screen.data()));
    EXPECT_EQ(screen[0], ' ');
    EXPECT_EQ(screen[1], 0x07);
    EXPECT_EQ(screen[2], 'Y');
    EXPECT_EQ(screen[3], 0x31);
    EXPECT_EQ(screen[kTextScreenBytes - 2], 'Z');
    EXPECT_EQ(screen[kTextScreenBytes - 1], 0x9c);

    TextConsole other;
    ASSERT_TRUE(other.put_text(1, 1, kTextColumns, kTextRows, screen.data()));
    for (int row = 1; row <= kTextRows; ++row) {
        for (int column = 1; column <= kTextColumns; ++column) {
            ASSERT_EQ(other.at(column, row), con.at(column, row)) << column << "," << row;
        }
    }
}

TEST(TextConsole, RejectsRectanglesOffTheScreen) {
    struct Rect {
        int left, top, right, bottom;
    };
    const Rect bad[] = {
        {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 81, 1},      {1, 1, 1, 26},
        {5, 1, 4, 1}, {1, 5, 1, 4}, {INT_MIN, 1, 1, 1}, {80, 25, INT_MAX, 25},
    };
    TextConsole con;
    con.write("abc", true);
    const std::string before = con.dump();
    for (const Rect& r : bad) {
        std::array<std::uint8_t, 8> buffer{};
        buffer.fill(0x5a);
        EXPECT_FALSE(con.get_text(r.left, r.top, r.right, r.bottom, buffer.data()))
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_EQ(buffer,
                  (std::array<std::uint8_t, 8>{0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a}));
        EXPECT_FALSE(con.put_text(r.left, r.top, r.right, r.bottom, buffer.data()));
    }
    EXPECT_FALSE(con.get_text(1, 1, 1, 1, nullptr));
    EXPECT_FALSE(con.put_text(1, 1, 1, 1, nullptr));
    EXPECT_EQ(con.dump(), before);
}

TEST(TextConsole, ResetCellsBlanksTheScreenInLightGrey) {
    TextConsole con;
    con.textattr(0x4e);
    con.clrscr();
    con.write("text", true);
    con.reset_cells();
    for (int row = 1; row <= kTextRows; ++row) {
        for (int column = 1; column <= kTextColumns; ++column) {
            ASSERT_EQ(con.at(column, row), (Cell{' ', 0x07})) << column << "," << row;
        }
    }
}

TEST(TextConsole, DumpShowsCursorCharactersAndAttributes) {
    TextConsole con;
    con.window(kLeft, kTop, kRight, kBottom);
    con.textattr(0x84);
    con.write("A", true);
    con.textattr(0x7f);
    con.write("\xB3", true);
    const std::array<std::uint8_t, 4> nul_and_nbsp = {0x00, 0x1e, 0xFF, 0x1e};
    ASSERT_TRUE(con.put_text(1, 25, 2, 25, nul_and_nbsp.data()));
    con.gotoxy(3, 2);
    con.set_cursor_shape(CursorShape::hidden);

    const std::vector<std::string> lines = split_lines(con.dump());
    ASSERT_EQ(lines.size(), 1u + 2 * kTextRows + 1);
    EXPECT_EQ(lines.back(), "");  // the dump ends with a line feed
    EXPECT_EQ(lines[0], "cursor 11 8 0");

    for (int row = 1; row <= kTextRows; ++row) {
        EXPECT_EQ(code_points(lines[row]), std::size_t{kTextColumns}) << row;
        const std::string& attrs = lines[kTextRows + row];
        ASSERT_EQ(attrs.size(), std::size_t{2 * kTextColumns}) << row;
        EXPECT_EQ(attrs.find_first_not_of("0123456789abcdef"), std::string::npos) << row;
    }
    EXPECT_EQ(lines[kTop],
              std::string(kLeft - 1, ' ') + "A│" + std::string(kTextColumns - kLeft - 1, ' '));
    EXPECT_EQ(lines[kTextRows], std::string(kTextColumns, ' '));
    std::string menu_row_attrs;
    for (int column = 1; column <= kTextColumns; ++column) {
        menu_row_attrs += column == kLeft ? "84" : column == kLeft + 1 ? "7f" : "07";
    }
    EXPECT_EQ(lines[kTextRows + kTop], menu_row_attrs);
    EXPECT_EQ(lines[2 * kTextRows].substr(0, 6), "1e1e07");

    con.set_cursor_shape(CursorShape::normal);
    EXPECT_EQ(split_lines(con.dump())[0], "cursor 11 8 2");
}

TEST(Cp437, ShowsThePcGlyphs) {
    struct Case {
        std::uint8_t byte;
        std::string_view glyph;
    };
    const Case cases[] = {
        {0x00, " "}, {0x01, "☺"}, {0x0A, "◙"}, {0x1B, "←"}, {'A', "A"},  {'\\', "\\"},
        {0x7F, "⌂"}, {0x80, "Ç"}, {0x9E, "₧"}, {0xB3, "│"}, {0xC4, "─"}, {0xC9, "╔"},
        {0xDB, "█"}, {0xE1, "ß"}, {0xE6, "µ"}, {0xF8, "°"}, {0xFE, "■"}, {0xFF, " "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437_to_utf8(c.byte), c.glyph) << int{c.byte};
    }
}

TEST(Cp437, EveryByteIsOneCharacterAndPrintableAsciiIsItself) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string_view glyph = cp437_to_utf8(static_cast<std::uint8_t>(byte));
        EXPECT_EQ(code_points(glyph), 1u) << byte;
        if (byte >= 32 && byte <= 126) {
            EXPECT_EQ(glyph, std::string(1, static_cast<char>(byte))) << byte;
        }
    }
}

}  // namespace
}  // namespace platform
