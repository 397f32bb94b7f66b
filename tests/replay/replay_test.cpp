// The whole program run by the replay tool, as a user would drive it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/replay_session.h"

namespace {

using namespace testing_support;

// A folder after a first start: the home station stored and its map rendered.
void set_up_home() {
    seed_worldmap();
    if (!std::filesystem::exists("location.dat")) {
        write_file("location.dat", "");
    }
    replay(std::string(kFirstStartForm) + "<ESC>");
    std::filesystem::remove_all("frames");
}

TEST(Replay, EscapeAtTheMenuEndsWithTheFarewellAndStatusZero) {
    TempDir dir;
    set_up_home();
    const Session run = replay("<ESC>");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kFarewell);
    const std::string menu = read_file("frames/0001.txt");
    EXPECT_EQ(menu.substr(0, menu.find('\n')), "cursor 41 13 2");
    EXPECT_NE(frame_row(menu, 1).find("Version 1.5"), std::string::npos);
    EXPECT_NE(frame_row(menu, 13).find("Callsign: "), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("frames/0002.txt"));
}

TEST(Replay, RunningOutOfKeysWritesTheLastFrameAndExitsWithThree) {
    TempDir dir;
    set_up_home();
    const Session run = replay("");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "replay: out of keys\n");
    EXPECT_TRUE(std::filesystem::exists("frames/0001.txt"));
}

TEST(Replay, MissingDatabaseEndsWithItsMessage) {
    TempDir dir;
    set_up_home();
    std::filesystem::remove("location.dat");
    const Session run = replay("");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\"Get_Locations\" Can't open LOCATION.DAT file.\n");
    EXPECT_FALSE(std::filesystem::exists("frames/0001.txt"));
}

TEST(Replay, MissingWorldOutlineEndsWithItsMessageWhenTheMapIsRendered) {
    TempDir dir;
    write_file("location.dat", "");
    const Session run = replay(kFirstStartForm);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\"Drawmap\" Can't open worldmap.dat \n");
    EXPECT_FALSE(std::filesystem::exists("map.grf"));
}

TEST(Replay, CallsignSearchShowsTheMapAndReturnsToTheMenu) {
    TempDir dir;
    set_up_home();
    write_file("location.dat", record("G4ABC", "", "", "USA", 51.5, 0.12) +
                                   record("W1AW", "", "", "USA", 41.71, 72.73));
    const Session run = replay("w1<ENTER> <ESC>");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kFarewell);
    // Menu, field with "w", field with "w1" as typed, the map, the menu again.
    EXPECT_NE(frame_row(read_file("frames/0003.txt"), 13).find("Callsign: w1"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists("frames/0004.png"));
    EXPECT_TRUE(std::filesystem::exists("map.grf"));
    const std::string back = read_file("frames/0005.txt");
    EXPECT_EQ(frame_row(back, 13).find("W1"), std::string::npos);
    EXPECT_NE(frame_row(back, 20).find("F1=City"), std::string::npos);
}

TEST(Replay, UnknownCallsignShowsTheFailureAndTheDashLegend) {
    TempDir dir;
    set_up_home();
    write_file("location.dat", record("W1AW", "", "", "USA", 41.71, 72.73));
    replay("zz<ENTER><ESC>");
    const std::string failed = read_file("frames/0004.txt");
    EXPECT_NE(frame_row(failed, 16).find("ZZ"), std::string::npos);
    EXPECT_NE(frame_row(failed, 17).find("Sorry, Request Not In Data Base!"), std::string::npos);
    EXPECT_NE(frame_row(failed, 20).find("F1-City"), std::string::npos);
}

}  // namespace
