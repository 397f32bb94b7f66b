// The main menu at work: the four searches, the failure display, the keys that only bring
// the menu back, and the continued search behind the map.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/graphics.h"
#include "platform/model/text_console.h"
#include "platform/screen.h"
#include "support/records.h"
#include "support/scripted_display.h"
#include "support/search_table.h"
#include "ui/destination_search.h"
#include "ui/menu.h"
#include "ui/state.h"

namespace {

using platform::text_screen;

// Menu window texts: screen column = window column + 8, screen row = window row + 6.
constexpr int kLeft = 8;
constexpr int kTop = 6;
constexpr std::uint8_t kBlackOnGrey = 0x70;
constexpr std::uint8_t kBlueOnGrey = 0x71;
constexpr std::uint8_t kRedOnGrey = 0x74;
constexpr std::uint8_t kMagentaOnGrey = 0x75;

// The 63 characters of a row of the menu window.
std::string window_row(int row) {
    std::string s;
    for (int c = 1; c <= 63; ++c) {
        s += static_cast<char>(text_screen().at(c + kLeft, row + kTop).ch);
    }
    return s;
}

std::uint8_t attr_at(int column, int row) {
    return text_screen().at(column + kLeft, row + kTop).attr;
}

// A window row holding text at column and blanks everywhere else.
std::string row_with(int column, const std::string& text) {
    std::string s(63, ' ');
    s.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return s;
}

bool shows_saved_menu() {
    std::array<std::uint8_t, platform::kTextScreenBytes> now{};
    text_screen().get_text(1, 1, 80, 25, now.data());
    return std::equal(now.begin(), now.end(), screensaver[1].begin());
}

bool cursor_after_callsign_label() {
    return text_screen().cursor_column() == 33 + kLeft && text_screen().cursor_row() == 7 + kTop;
}

using testing_support::put;
using testing_support::record;

void send_stdout_to_stderr() {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

class Search : public ::testing::Test {
  protected:
    // The menu on the screen and in slot 1, text mode, and the keys to hand out.
    testing_support::ScriptedDisplay& start(const char* keys) {
        return testing_support::start_at_menu(keys,
                                              {
                                                  record("G4ABC", "London", "", "England"),    // 0
                                                  record("K1ABC", "Boston", "MA", "USA"),      // 1
                                                  record("K2DEF", "Albany", "NY", "USA"),      // 2
                                                  record("ve3xx", "Toronto", "ON", "Canada"),  // 3
                                                  record("W1AW", "Paris", "TX", "USA"),        // 4
                                                  record("F5XYZ", "Parisot", "", "France"),    // 5
                                                  record("JA1XX", "Bosco", "", "Japan"),       // 6
                                              });
    }
    // Runs the search until the keys run out; the screen then shows where it waited.
    void run_until_keys_run_out() { EXPECT_THROW(destination_search(), std::runtime_error); }
};

struct Found {
    const char* keys;
    std::int16_t selected;
    std::int16_t fkey;
    const char* input;  // as left for the results display
};

const Found kFound[] = {
    {"k<ENTER>", 1, 0, "K"},
    {"K<ENTER>", 1, 0, "K"},
    {"v<ENTER>", 3, 0, "V"},
    {"Ve3X<ENTER>", 3, 0, "VE3X"},
    {"w1<ENTER>", 4, 0, "W1"},
    {"<F1>toronto<ENTER>", 3, 1, "toronto"},
    {"<F1>pariso<ENTER>", 5, 1, "pariso"},  // Paris itself is too short for the text
    {"<F2>ny<ENTER>", 2, 2, "NY"},
    {"<F2>oN<ENTER>", 3, 2, "ON"},
    {"<F3>canada<ENTER>", 3, 3, "canada"},
    {"<F3>usa<ENTER>", 1, 3, "usa"},
    // The kind is that of the search that found the record, whatever came before.
    {"<F1>zz<ENTER><F3>Jap<ENTER>", 6, 3, "Jap"},
    {"<F2>zz<ENTER>g<ENTER>", 0, 0, "G"},
    {"q<ENTER><F1>albany<ENTER>", 2, 1, "albany"},
    {"<F2><ESC><F1>BOS<ENTER>", 1, 1, "BOS"},
    {"<F3><ENTER>j<ENTER>", 6, 0, "J"},
};

class SearchFinds : public Search, public ::testing::WithParamInterface<Found> {};

TEST_P(SearchFinds, TheFirstMatchingRecordInTableOrder) {
    const Found& c = GetParam();
    auto& display = start(c.keys);
    EXPECT_EQ(destination_search(), 0);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(fkey, c.fkey);
    EXPECT_STREQ(input.data(), c.input);
    EXPECT_EQ(display.remaining(), 0u);
    EXPECT_FALSE(platform::graphics_active());
}

INSTANTIATE_TEST_SUITE_P(Keys, SearchFinds, ::testing::ValuesIn(kFound));

TEST_F(Search, AFailedStateSearchShowsTheTextWithTheStateLettersInUpperCase) {
    start("<F2>zqx<ENTER>");
    run_until_keys_run_out();
    EXPECT_EQ(window_row(10), row_with(30, "ZQx"));  // 31 - 3 / 2
    EXPECT_EQ(attr_at(30, 10), kBlackOnGrey);
    EXPECT_EQ(window_row(11), row_with(15, "Sorry, Request Not In Data Base!"));
    EXPECT_EQ(attr_at(15, 11), kRedOnGrey);
    EXPECT_EQ(window_row(14),
              row_with(4, "F1-City  F2-State  F3-Country  F4-Setup  F5-Edit  ESC-Quit"));
    EXPECT_EQ(attr_at(6, 14), kMagentaOnGrey);
    EXPECT_EQ(window_row(7), row_with(23, "Callsign: "));
    EXPECT_EQ(attr_at(23, 7), kBlueOnGrey);
    EXPECT_TRUE(cursor_after_callsign_label());
}

TEST_F(Search, TheEchoOfAFailedCallsignSearchIsUpperCaseAndCentred) {
    start("xy9zzz<ENTER>");
    run_until_keys_run_out();
    EXPECT_EQ(window_row(10), row_with(28, "XY9ZZZ"));
}

TEST_F(Search, ACityTextLongerThanTheCityDoesNotMatchIt) {
    start("<F1>Londonderry<ENTER>");
    run_until_keys_run_out();
    EXPECT_EQ(window_row(10), row_with(26, "Londonderry"));
    EXPECT_EQ(window_row(11), row_with(15, "Sorry, Request Not In Data Base!"));
}

TEST_F(Search, WithNoRecordsEverySearchFails) {
    for (const char* keys : {"k<ENTER>", "<F1>b<ENTER>", "<F2>b<ENTER>", "<F3>b<ENTER>"}) {
        start(keys);
        records = 0;
        run_until_keys_run_out();
        EXPECT_EQ(window_row(11), row_with(15, "Sorry, Request Not In Data Base!")) << keys;
    }
}

// Keys that leave the saved menu on the screen as it is, cursor after "Callsign: ".
class MenuStays : public Search, public ::testing::WithParamInterface<const char*> {};

TEST_P(MenuStays, AndWaitsForTheNextKey) {
    auto& display = start(GetParam());
    run_until_keys_run_out();
    EXPECT_EQ(display.remaining(), 0u);
    EXPECT_TRUE(shows_saved_menu());
    EXPECT_TRUE(cursor_after_callsign_label());
    EXPECT_EQ(text_screen().attribute() >> 4, 7);
    EXPECT_EQ(text_screen().at(14, 20).ch, '=');  // the legend of the saved menu
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuStays,
                         ::testing::Values("<ENTER>", "<UP>", "<PGDN>", "<F6>", "<F10>",
                                           "<F1>Bos<ESC>", "<F2><ESC>", "<F3><ENTER>",
                                           "k<BS><ENTER>", "zz<ENTER><UP>", "<F1>zz<ENTER><F8>",
                                           "zz<ENTER>q<ESC>", "<F4><ESC>", "<F4>n", "<F5><ESC>"));

TEST_F(Search, EnterOnTheFailureDisplayLeavesItStanding) {
    start("zz<ENTER><ENTER>");
    run_until_keys_run_out();
    EXPECT_EQ(window_row(10), row_with(30, "ZZ"));
    EXPECT_EQ(window_row(11), row_with(15, "Sorry, Request Not In Data Base!"));
}

TEST_F(Search, AFunctionKeyAfterAFailedSearchStartsTheNextWithTheRowsCleared) {
    start("zz<ENTER><F1>");
    run_until_keys_run_out();
    EXPECT_EQ(window_row(10), std::string(63, ' '));
    EXPECT_EQ(window_row(11), std::string(63, ' '));
    EXPECT_EQ(window_row(14), row_with(17, "<ESC> Returns to Main Menu."));
    EXPECT_EQ(attr_at(17, 14), kBlackOnGrey);
    EXPECT_EQ(attr_at(22, 14), kRedOnGrey);
    EXPECT_EQ(window_row(7), row_with(19, "City: "));
    EXPECT_EQ(attr_at(19, 7), kBlueOnGrey);
    EXPECT_EQ(text_screen().cursor_column(), 25 + kLeft);
}

TEST_F(Search, EachKindAsksOnRowSevenWithItsLabel) {
    const struct {
        const char* keys;
        int column;
        const char* shown;
    } cases[] = {
        {"w", 23, "Callsign: w"},
        {"<F1>", 19, "City: "},
        {"<F2>", 27, "State: "},
        {"<F3>", 20, "Country: "},
    };
    for (const auto& c : cases) {
        start(c.keys);
        run_until_keys_run_out();
        EXPECT_EQ(window_row(7), row_with(c.column, c.shown)) << c.keys;
        EXPECT_EQ(text_screen().cursor_column(),
                  c.column + static_cast<int>(std::strlen(c.shown)) + kLeft)
            << c.keys;
    }
}

TEST_F(Search, AContinuedSearchDueBehindTheMapReturnsTheNextMatchAtOnce) {
    const struct {
        std::int16_t fkey;
        const char* input;
        std::int16_t from;
        std::int16_t next;
    } cases[] = {
        {0, "K", 1, 2},
        {1, "BOS", 1, 6},
        {3, "USA", 2, 4},
    };
    for (const auto& c : cases) {
        auto& display = start("");
        platform::set_graphics_active(true);
        platform::graphics_screen().put_pixel(530, 320, 14);
        text_screen().window(1, 1, 80, 25);
        text_screen().clrscr();
        fkey = c.fkey;
        std::strcpy(input.data(), c.input);
        selected = c.from;

        EXPECT_EQ(destination_search(), 1) << c.input;
        EXPECT_EQ(selected, c.next) << c.input;
        EXPECT_EQ(fkey, c.fkey);
        EXPECT_STREQ(input.data(), c.input);
        EXPECT_EQ(display.waits, 0);
        EXPECT_TRUE(platform::graphics_active());
        EXPECT_EQ(platform::graphics_screen().get_pixel(530, 320), 14);
        // The menu is back on the hidden text screen for when the map goes.
        EXPECT_TRUE(shows_saved_menu());
    }
}

TEST_F(Search, NoContinuedSearchInTextMode) {
    auto& display = start("");
    fkey = 0;
    std::strcpy(input.data(), "K");
    selected = 1;
    run_until_keys_run_out();
    EXPECT_EQ(display.waits, 0);  // it asked for a key instead
    EXPECT_EQ(selected, 1);
}

TEST_F(Search, GraphicsWithNothingToContinueGivesWayToTheMenu) {
    for (const char* text : {"", "\x1b"}) {
        start("");
        platform::set_graphics_active(true);
        std::strcpy(input.data(), text);
        run_until_keys_run_out();
        EXPECT_FALSE(platform::graphics_active());
        EXPECT_TRUE(shows_saved_menu());
    }
}

TEST_F(Search, EscapeOnTheMenuOrTheFailureDisplayEndsTheProgram) {
    for (const char* keys : {"<ESC>", "zz<ENTER><ESC>", "<F1>Bos<ESC><ESC>"}) {
        EXPECT_EXIT(
            {
                send_stdout_to_stderr();
                start(keys);
                destination_search();
            },
            ::testing::ExitedWithCode(0),
            "73 from Q3VEX...Please notify me of any unexplained errors or problems.\n")
            << keys;
    }
}

}  // namespace
