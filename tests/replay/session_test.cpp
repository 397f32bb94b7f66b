// Whole sessions at the main menu, run by the replay tool: searches that walk through their
// matches, a failed search, and the ways back to the menu and out of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/replay_session.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// A folder after the first start: the database, the home station and the rendered map.
class Sessions : public ::testing::Test {
  protected:
    void SetUp() override {
        seed_worldmap();
        write_file("location.dat", record("K1ABC", "Boston", "MA", "USA", 42.36, 71.06) +
                                       record("K2DEF", "Albany", "NY", "USA", 42.65, 73.75) +
                                       record("K3GHI", "Pittsburgh", "PA", "USA", 40.44, 80.0) +
                                       record("VE3XX", "Toronto", "ON", "Canada", 43.65, 79.38) +
                                       record("W1AW", "Newington", "CT", "USA", 41.71, 72.73));
        const Session setup = replay(std::string(kFirstStartForm) + "<ESC>", "setup");
        ASSERT_EQ(setup.status, 0);
        ASSERT_EQ(fs::file_size("HOMEQTH.DAT"), 58u);
        ASSERT_TRUE(fs::exists("map.grf"));
    }

    TempDir dir;
};

TEST_F(Sessions, ACallsignSearchWalksThroughItsMatchesToTheLastAndBackToTheMenu) {
    // Three callsigns begin with K; after the third a key goes back to the menu, as the map
    // then offers no next match.
    const Session s = replay("k<ENTER>   <ESC>");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.out, kFarewell);
    ASSERT_EQ(kinds(s), "ttgggt");
    // Each map shows another bearing line.
    EXPECT_NE(frame(s.frames[2]), frame(s.frames[3]));
    EXPECT_NE(frame(s.frames[3]), frame(s.frames[4]));
    EXPECT_EQ(frame(s.frames[5]), frame(s.frames[0]));
    EXPECT_NE(frame_row(frame(s.frames[5]), 20).find("F1=City"), std::string::npos);
}

// Sessions that end at the menu with Escape: the keys, and one letter for each frame they
// write: t a text screen, g the map, M the menu exactly as the first frame shows it, m the
// menu with the cursor in another shape.
struct Script {
    const char* name;
    const char* keys;
    const char* screens;
};

const Script kScripts[] = {
    // Toronto stands between Pittsburgh and Newington; the country search passes over it.
    {"country_search_walks_through_every_later_match", "<F3>us<ENTER>    <ESC>", "ttttggggt"},
    {"escape_on_the_map_goes_back_even_with_matches_left", "k<ENTER><ESC><ESC>", "ttgM"},
    {"new_search_after_the_map_starts_afresh", "k<ENTER><ESC>w<ENTER>x<ESC>", "ttgttgt"},
    {"escape_in_a_field_brings_back_the_menu_and_a_second_ends", "<F1>Bos<ESC><ESC>", "tttttM"},
    // The editor leaves the cursor hidden; the menu only puts it back after "Callsign: ".
    {"home_station_screen_and_editor_left_with_escape", "<F4><ESC><F5><ESC><ESC>", "ttMtm"},
};

class MenuSession : public Sessions, public ::testing::WithParamInterface<Script> {};

TEST_P(MenuSession, EndsWithTheFarewellAfterTheExpectedScreens) {
    const Script& c = GetParam();
    const Session s = replay(c.keys);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.out, kFarewell);
    const std::string screens = c.screens;
    std::string expected_kinds = screens;
    std::ranges::replace(expected_kinds, 'M', 't');
    std::ranges::replace(expected_kinds, 'm', 't');
    ASSERT_EQ(kinds(s), expected_kinds);
    const std::string menu = frame(s.frames[0]);
    const std::string menu_below_cursor = menu.substr(menu.find('\n'));
    for (std::size_t k = 0; k < screens.size(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const std::string shown = frame(s.frames[k]);
        if (screens[k] == 'M') {
            EXPECT_EQ(shown, menu);
        } else if (screens[k] == 'm') {
            EXPECT_TRUE(shown.starts_with("cursor 41 13 "));
            EXPECT_EQ(shown.substr(shown.find('\n')), menu_below_cursor);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, MenuSession, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sessions, AFailedStateSearchShowsTheTextAndTheDashLegend) {
    const Session s = replay("<F2>zzq<ENTER><ESC>");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.out, kFarewell);
    ASSERT_EQ(kinds(s), "tttttt");
    const std::string failed = frame(s.frames[5]);
    EXPECT_EQ(failed.substr(0, failed.find('\n')), "cursor 41 13 2");
    EXPECT_EQ(frame_row(failed, 16).find("ZZq"), 37u);  // window column 30, screen column 38
    EXPECT_EQ(frame_row(failed, 17).find("Sorry, Request Not In Data Base!"), 22u);
    EXPECT_NE(frame_row(failed, 20).find("F1-City  F2-State"), std::string::npos);
    EXPECT_EQ(frame_row(failed, 13).find("Callsign: "), 30u);
    EXPECT_EQ(frame_row(failed, 13).find_first_not_of(' ', 40), std::string::npos);
}

// TALVOREN_UNITS in the whole program: kilometres change the maps only (their distance line,
// drawn exactly in the results panel's tests); a setting not taken changes no frame and is
// told after the farewell.
TEST_F(Sessions, TheUnitSettingChangesOnlyTheMapsAndOneNotTakenIsToldAtTheEnd) {
    const char* keys = "k<ENTER>   <ESC>";
    const Session miles = replay(keys, "miles");
    ::setenv("TALVOREN_UNITS", "km", 1);
    const Session km = replay(keys, "km");
    ::setenv("TALVOREN_UNITS", "miles", 1);
    const Session wrong = replay(keys, "wrong");
    ::unsetenv("TALVOREN_UNITS");

    ASSERT_EQ(kinds(miles), "ttgggt");
    ASSERT_EQ(kinds(km), kinds(miles));
    ASSERT_EQ(kinds(wrong), kinds(miles));
    EXPECT_EQ(miles.out, kFarewell);
    EXPECT_EQ(km.out, kFarewell);
    EXPECT_EQ(wrong.out, std::string(kFarewell) +
                             "TALVOREN_UNITS must be \"km\" or \"mi\", not \"miles\"; the panel "
                             "showed miles\n");
    for (std::size_t i = 0; i < miles.frames.size(); ++i) {
        const bool map = miles.frames[i].ends_with(".png");
        EXPECT_EQ(frame(km.frames[i], "km") == frame(miles.frames[i], "miles"), !map)
            << miles.frames[i];
        EXPECT_EQ(frame(wrong.frames[i], "wrong"), frame(miles.frames[i], "miles"))
            << miles.frames[i];
    }
}

// TALVOREN_GREYLINE in the whole program: a time changes the maps only (their night and the
// sun's times, drawn exactly in the grey line's tests); a wrong value changes no frame and
// is told after the farewell.
TEST_F(Sessions, TheGreyLineChangesOnlyTheMapsAndAWrongValueIsToldAtTheEnd) {
    const char* keys = "k<ENTER>   <ESC>";
    const Session plain = replay(keys, "plain");
    ::setenv("TALVOREN_GREYLINE", "2027-06-21T12:00Z", 1);
    const Session grey = replay(keys, "grey");
    ::setenv("TALVOREN_GREYLINE", "noon", 1);
    const Session wrong = replay(keys, "wrong");
    ::unsetenv("TALVOREN_GREYLINE");

    ASSERT_EQ(kinds(plain), "ttgggt");
    ASSERT_EQ(kinds(grey), kinds(plain));
    ASSERT_EQ(kinds(wrong), kinds(plain));
    EXPECT_EQ(grey.out, kFarewell);
    EXPECT_EQ(wrong.out, std::string(kFarewell) +
                             "grey line: off, TALVOREN_GREYLINE needs 1 or a UTC time such as "
                             "2027-06-21T12:00Z, not \"noon\"\n");
    for (std::size_t i = 0; i < plain.frames.size(); ++i) {
        const bool map = plain.frames[i].ends_with(".png");
        EXPECT_EQ(frame(grey.frames[i], "grey") == frame(plain.frames[i], "plain"), !map)
            << plain.frames[i];
        EXPECT_EQ(frame(wrong.frames[i], "wrong"), frame(plain.frames[i], "plain"))
            << plain.frames[i];
    }
}

TEST(FirstStart, TheFormLeadsToTheMenuAndASearchShowsTheMap) {
    TempDir dir;
    fs::copy_file(fs::path(TALVOREN_SOURCE_DIR) / "data" / "worldmap.dat", "worldmap.dat");
    write_file("location.dat", record("W1AW", "Newington", "CT", "USA", 41.71, 72.73));
    const Session s = replay(std::string(kFirstStartForm) + "w<ENTER> <ESC>");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.out, kFarewell);
    EXPECT_EQ(fs::file_size("HOMEQTH.DAT"), 58u);
    // The form's screens, then the menu, the callsign field, the map and the menu again.
    const std::string k = kinds(s);
    ASSERT_GE(k.size(), 5u);
    EXPECT_EQ(k.find('g'), k.size() - 2);
    EXPECT_EQ(k.substr(k.size() - 4), "ttgt");
    const std::string menu = frame(s.frames[k.size() - 4]);
    EXPECT_EQ(menu.substr(0, menu.find('\n')), "cursor 41 13 2");
    EXPECT_NE(frame_row(menu, 20).find("F1=City"), std::string::npos);
    EXPECT_EQ(frame(s.frames.back()), menu);
}

}  // namespace
