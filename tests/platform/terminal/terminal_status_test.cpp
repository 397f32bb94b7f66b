// The status line in a terminal (only in a row the screen leaves free, the screen's cells as
// they were) and the path keys the terminal display answers itself.
#include "platform/terminal/terminal_status.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/terminal/pseudo_terminal.h"
#include "platform/terminal/terminal_display.h"

namespace platform {
namespace {

using terminal::ColorDepth;
using terminal::Profile;
using terminal::RowSpan;

constexpr Profile kProfile{ColorDepth::ansi16, false, 50};
constexpr std::string_view kStatus = "rotator: LP 121\xC2\xB0 turning";

TEST(TerminalStatusLine, OnlyInARowTheScreenLeavesFree) {
    struct Row {
        int rows;
        RowSpan shown;
        int status_row;
    };
    const Row rows[] = {
        {25, {1, 25}, 0},   // the text screen on 80 x 25
        {24, {1, 24}, 0},   // and on 80 x 24
        {30, {1, 25}, 30},  // in a taller terminal: the bottom row
        {40, {2, 38}, 40},  // a picture with rows above and below it
        {40, {3, 40}, 1},   // one with rows above it only
        {40, {1, 40}, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(terminal::status_row(row.rows, row.shown), row.status_row) << row.rows;
    }
}

TEST(TerminalStatusLine, CellMapsLeaveARowOnlyWhereTheWidthLimitsThem) {
    struct Row {
        int columns, rows;
        int status_row;
    };
    // Cells twice as high as wide: the 4:3 picture takes 8/3 columns a row.
    const Row rows[] = {{80, 24, 0}, {80, 25, 0}, {132, 43, 0}, {200, 60, 0}, {100, 40, 40}};
    for (const Row& row : rows) {
        const terminal::PictureArea area = terminal::picture_area(row.columns, row.rows);
        EXPECT_EQ(terminal::status_row(row.rows, {area.top + 1, area.top + area.rows}),
                  row.status_row)
            << row.columns << " x " << row.rows;
    }
}

TEST(TerminalStatusLine, IsCutAtTheWidthInTheTitlesCharacters) {
    terminal::Frame frame = terminal::Frame::blank(20, 3);
    // A record's city in the PC's bytes (0x82 is e acute), a control character left out.
    terminal::put_status_line(frame, 3, "rotator: LP 121\xC2\xB0 \x82\x07t turning");
    std::string shown;
    for (int column = 1; column <= 20; ++column) {
        const terminal::TermCell& cell = frame.at(column, 3);
        shown += cell.text();
        EXPECT_EQ(cell.fg, 7);
        EXPECT_EQ(cell.bg, 0);
    }
    EXPECT_EQ(shown, "rotator: LP 121\xC2\xB0 \xC3\xA9t ");
    EXPECT_EQ(frame.at(1, 2), terminal::TermCell{});
    // No row, no line.
    terminal::put_status_line(frame, 0, kStatus);
    terminal::put_status_line(frame, 4, kStatus);
}

// What the display wrote up to its cursor move to the start of `row`.
std::string before_row(const std::string& output, int row) {
    const std::size_t at = output.find("\x1b[" + std::to_string(row) + ";1H");
    return at == std::string::npos ? output : output.substr(0, at);
}

// All a display writes for one screen, with or without a status line, in a pseudo-terminal
// of that size, up to giving the terminal back.
std::string first_frame(int columns, int rows, ScreenMode mode, std::string_view status) {
    PseudoTerminal pty(columns, rows);
    EXPECT_TRUE(pty.ok());
    TextConsole text;
    text.write("73", false);
    GraphicsSurface graphics;
    graphics.set_background(1);
    graphics.set_color(14);
    graphics.line(0, 0, 639, 479);
    {
        TerminalDisplay display(pty.slave(), pty.slave(), kProfile);
        display.set_status_line(std::string(status));
        display.present(mode, text, graphics);
    }
    EXPECT_NE(pty.wait_for("\x1b[?1049l"), std::string::npos);
    return pty.output();
}

TEST(TerminalDisplayStatusLine, GoesBelowTheTextScreenWhereTheTerminalIsTaller) {
    const std::string with = first_frame(80, 30, ScreenMode::text, kStatus);
    const std::size_t row = with.rfind("\x1b[30;1H");
    ASSERT_NE(row, std::string::npos);
    const std::size_t line = with.find(kStatus, row);
    ASSERT_NE(line, std::string::npos);
    EXPECT_EQ(with.substr(row, line - row).find('H', 7), std::string::npos);
    // Every row above it as without the line.
    const std::string without = first_frame(80, 30, ScreenMode::text, "");
    EXPECT_EQ(before_row(with, 30), before_row(without, 30));
}

TEST(TerminalDisplayStatusLine, NeverOverTheScreen) {
    for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{80, 24}}) {
        SCOPED_TRACE(rows);
        const std::string text = first_frame(columns, rows, ScreenMode::text, kStatus);
        EXPECT_EQ(text.find("rotator"), std::string::npos);
        EXPECT_EQ(text, first_frame(columns, rows, ScreenMode::text, ""));
        const std::string map = first_frame(columns, rows, ScreenMode::graphics, kStatus);
        EXPECT_EQ(map.find("rotator"), std::string::npos);
        EXPECT_EQ(map, first_frame(columns, rows, ScreenMode::graphics, ""));
    }
}

TEST(TerminalDisplayStatusLine, GoesBelowACellMapThatLeavesRowsFreeAndTheMapStaysAsItWas) {
    const std::string with = first_frame(100, 40, ScreenMode::graphics, kStatus);
    const std::string without = first_frame(100, 40, ScreenMode::graphics, "");
    ASSERT_NE(with.find("\x1b[40;1H"), std::string::npos);
    EXPECT_NE(with.find(kStatus, with.find("\x1b[40;1H")), std::string::npos);
    EXPECT_EQ(before_row(with, 40), before_row(without, 40));
}

TEST(TerminalDisplayStatusLine, GoesUnderASixelPictureInTheRowItLeaves) {
    // 100 x 31 cells of 10 x 20 pixels: the picture at 1x from row 4 to row 27.
    PseudoTerminal pty(100, 31);
    ASSERT_TRUE(pty.ok());
    pty.resize(100, 31, 1000, 620);
    TextConsole text;
    GraphicsSurface graphics;
    auto answered = answer_query(pty, "\x1b[?2;0;1000;1000S\x1b[?63;1;2;4c");
    TerminalDisplay display(pty.slave(), pty.slave(), {ColorDepth::ansi16, false, 50, true});
    answered.get();
    ASSERT_EQ(display.graphics_mode(), terminal::GraphicsMode::sixel);
    display.set_status_line(std::string(kStatus));
    display.present(ScreenMode::graphics, text, graphics);
    const std::size_t line = pty.wait_for(kStatus);
    ASSERT_NE(line, std::string::npos);
    const std::string output = pty.output();
    EXPECT_NE(output.rfind("\x1b[31;1H", line), std::string::npos);
    EXPECT_NE(output.find("\x1b[4;19H\x1bP0;1;0q\"1;1;640;480", line), std::string::npos);
}

// A display on a pseudo-terminal of 80 x 30, showing an empty screen of `mode`.
class OnPty : public ::testing::Test {
  protected:
    void show(ScreenMode mode) {
        ASSERT_TRUE(pty.ok());
        display.present(mode, text, graphics);
    }
    PseudoTerminal pty{80, 30};
    TextConsole text;
    GraphicsSurface graphics;
    TerminalDisplay display{pty.slave(), pty.slave(), kProfile};
};

using TerminalDisplayStatusLineOnPty = OnPty;
TEST_F(TerminalDisplayStatusLineOnPty, FollowsTheTitleWithoutRedrawingTheScreen) {
    show(ScreenMode::text);
    display.set_status_line("rotator: at 79\xC2\xB0");
    // Blank cells stay: the words come one by one.
    const std::size_t first =
        pty.wait_for("\x1b[30;1H\x1b[0;37;40mrotator:\x1b[30;10Hat\x1b[30;13H79\xC2\xB0");
    ASSERT_NE(first, std::string::npos);
    display.set_status_line("rotator: LP at 259\xC2\xB0");
    // Only the cells that change, then the cursor back where it was.
    const std::string changed =
        "\x1b[?25l\x1b[30;10H\x1b[0;37;40mLP\x1b[30;13Hat 259\xC2\xB0\x1b[1;1H\x1b[?25h";
    const std::size_t second = pty.wait_for(changed, first);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(pty.output().substr(first), "\x1b[1;1H\x1b[?25h" + changed);
    display.set_status_line("");
    EXPECT_NE(pty.wait_for("\x1b[?25l\x1b[30;1H\x1b[0;37;40m        \x1b[30;10H  \x1b[30;13H  "
                           "\x1b[30;16H    \x1b[1;1H\x1b[?25h",
                           second),
              std::string::npos);
}

using TerminalDisplayPathKeys = OnPty;
TEST_F(TerminalDisplayPathKeys, TakenOnlyWhileAHandlerIsSetAndOnlyInTheirUnmistakableForms) {
    show(ScreenMode::graphics);
    std::vector<PathKey> taken;
    display.on_path_key([&](PathKey key) { taken.push_back(key); });
    pty.type("\x1b[108;3u\x1b[27;3;115~x");
    EXPECT_EQ(display.wait_key(), Key::plain('x'));
    EXPECT_EQ(taken, (std::vector<PathKey>{PathKey::long_path, PathKey::short_path}));
    // Escape and a letter are Escape and the letter.
    pty.type("\x1bl");
    EXPECT_EQ(display.wait_key(), Key::plain(kKeyEscape));
    EXPECT_EQ(display.wait_key(), Key::plain('l'));
    EXPECT_EQ(taken.size(), 2u);
    // Given back, they are swallowed as before.
    display.on_path_key({});
    pty.type("\x1b[108;3uy");
    EXPECT_EQ(display.wait_key(), Key::plain('y'));
    EXPECT_EQ(taken.size(), 2u);
}

}  // namespace
using TerminalDisplayStopWait = OnPty;
TEST_F(TerminalDisplayStopWait, EndsWithoutAKeyAfterAWakeButAKeyTypedComesFirst) {
    show(ScreenMode::text);
    std::atomic<bool> due = false;
    const auto is_due = [&] { return due.load(); };
    std::thread poster([&] {
        due = true;
        display.wake();
    });
    EXPECT_EQ(display.wait_key_unless(is_due), std::nullopt);
    poster.join();
    // Typed before the wait asks: the key, then the end.
    pty.type("a");
    pollfd typed{pty.slave(), POLLIN, 0};
    ASSERT_EQ(::poll(&typed, 1, 5000), 1);
    EXPECT_EQ(display.wait_key_unless(is_due), Key::plain('a'));
    EXPECT_EQ(display.wait_key_unless(is_due), std::nullopt);
    due = false;
    pty.type("b");
    EXPECT_EQ(display.wait_key_unless(is_due), Key::plain('b'));
}

}  // namespace platform
