// The main menu screen, checked cell by cell in screen coordinates.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/screen.h"
#include "support/scripted_display.h"
#include "ui/menu.h"
#include "ui/state.h"

namespace {

using platform::text_screen;

std::string row_text(int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) {
        s += static_cast<char>(text_screen().at(c, row).ch);
    }
    return s;
}

int background(int column, int row) {
    return (text_screen().at(column, row).attr >> 4) & 7;
}

class MenuScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::use_keys("");
        mk_window();
    }
};

struct Text {
    int column, row;  // screen coordinates
    const char* text;
    int attr;
};

TEST_F(MenuScreen, TextsStandWhereAndInTheColoursTheMenuHasThem) {
    // Menu window texts: window column + 8, window row + 6.
    const Text texts[] = {
        {34, 1, "Version 1.5", 0x13},
        {34, 8, "WELCOME TO", 0x70},
        {36, 9, "Q3VEX", 0x75},
        {41, 9, "'s", 0x70},
        {24, 10, "DIRECTION AND DISTANCE PROGRAM", 0x70},
        {32, 12, "Please Enter DX", 0x71},
        {31, 13, "Callsign: ", 0x71},
    };
    for (const Text& t : texts) {
        const int n = static_cast<int>(std::strlen(t.text));
        EXPECT_EQ(row_text(t.row, t.column, t.column + n - 1), t.text) << t.text;
        for (int c = t.column; c < t.column + n; ++c) {
            EXPECT_EQ(text_screen().at(c, t.row).attr, t.attr) << t.text << " column " << c;
        }
    }
}

TEST_F(MenuScreen, LegendFillsColumnsFourToSixtyOneOfTheLastWindowRow) {
    // Window row 14 is screen row 20; window column 4 is screen column 12.
    EXPECT_EQ(row_text(20, 12, 69), "F1=City  F2=State  F3=Country  F4=Setup  F5=Edit  ESC=Quit");
    EXPECT_EQ(row_text(20, 9, 11), "   ");
    EXPECT_EQ(row_text(20, 70, 71), "  ");
    // Key names black, separators magenta, labels brown, all on light grey.
    EXPECT_EQ(text_screen().at(12, 20).attr, 0x70);  // F
    EXPECT_EQ(text_screen().at(14, 20).attr, 0x75);  // =
    EXPECT_EQ(text_screen().at(15, 20).attr, 0x76);  // C of City
    EXPECT_EQ(text_screen().at(62, 20).attr, 0x70);  // E of ESC
    EXPECT_EQ(text_screen().at(65, 20).attr, 0x75);  // =
    EXPECT_EQ(text_screen().at(69, 20).attr, 0x76);  // t of Quit
}

TEST_F(MenuScreen, BackgroundsShowScreenShadowAndWindow) {
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            int expected = 1;  // blue screen
            if (col >= 9 && col <= 71 && row >= 7 && row <= 20) {
                expected = 7;  // the menu window
            } else if (col >= 10 && col <= 72 && row >= 8 && row <= 21) {
                expected = 0;  // its shadow, right and below
            }
            ASSERT_EQ(background(col, row), expected) << "column " << col << " row " << row;
        }
    }
}

TEST_F(MenuScreen, LeavesCursorAfterCallsignLabelAndSavesTheScreenInSlotOne) {
    EXPECT_EQ(text_screen().window_left(), 9);
    EXPECT_EQ(text_screen().window_top(), 7);
    EXPECT_EQ(text_screen().window_right(), 71);
    EXPECT_EQ(text_screen().window_bottom(), 20);
    EXPECT_EQ(text_screen().wherex(), 33);
    EXPECT_EQ(text_screen().wherey(), 7);
    EXPECT_EQ(text_screen().attribute(), 0x71);

    std::array<std::uint8_t, platform::kTextScreenBytes> now{};
    ASSERT_TRUE(text_screen().get_text(1, 1, 80, 25, now.data()));
    EXPECT_TRUE(std::equal(now.begin(), now.end(), screensaver[1].begin()));
}

TEST_F(MenuScreen, FailedSearchLegendUsesDashes) {
    draw_legend('-');
    EXPECT_EQ(row_text(20, 12, 69), "F1-City  F2-State  F3-Country  F4-Setup  F5-Edit  ESC-Quit");
    EXPECT_EQ(text_screen().at(14, 20).attr, 0x75);
}

}  // namespace
