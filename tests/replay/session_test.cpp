// Whole sessions at the main menu, run by the replay tool: searches that walk through their
// matches, a failed search, and the ways back to the menu and out of the program.
#include <gtest/gtest.h>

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

TEST_F(Sessions, ACountrySearchWalksThroughEveryLaterMatch) {
    // Toronto stands between Pittsburgh and Newington; the country search passes over it.
    const Session s = replay("<F3>us<ENTER>    <ESC>");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(kinds(s),
              "tttt"
              "gggg"
              "t");
}

TEST_F(Sessions, EscapeOnTheMapGoesBackToTheMenuEvenWithMatchesLeft) {
    const Session s = replay("k<ENTER><ESC><ESC>");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.out, kFarewell);
    ASSERT_EQ(kinds(s), "ttgt");
    EXPECT_EQ(frame(s.frames[3]), frame(s.frames[0]));
}

TEST_F(Sessions, ANewSearchAfterTheMapStartsAfresh) {
    const Session s = replay("k<ENTER><ESC>w<ENTER>x<ESC>");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(kinds(s), "ttgttgt");
}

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

TEST_F(Sessions, EscapeInAFieldBringsBackTheMenuAndASecondEndsTheProgram) {
    const Session s = replay("<F1>Bos<ESC><ESC>");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.out, kFarewell);
    ASSERT_EQ(kinds(s), "tttttt");
    EXPECT_EQ(frame(s.frames[5]), frame(s.frames[0]));
}

TEST_F(Sessions, TheHomeStationScreenAndTheEditorLeftWithEscapeComeBackToTheMenu) {
    const Session s = replay("<F4><ESC><F5><ESC><ESC>");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.out, kFarewell);
    ASSERT_EQ(kinds(s), "ttttt");
    EXPECT_EQ(frame(s.frames[2]), frame(s.frames[0]));
    // The editor leaves the cursor hidden; the menu only puts it back after "Callsign: ".
    const std::string after_editor = frame(s.frames[4]);
    EXPECT_TRUE(after_editor.starts_with("cursor 41 13 "));
    EXPECT_EQ(after_editor.substr(after_editor.find('\n')),
              frame(s.frames[0]).substr(frame(s.frames[0]).find('\n')));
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
