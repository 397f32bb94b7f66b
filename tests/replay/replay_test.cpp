// The whole program run by the replay tool, as a user would drive it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "db/locations.h"
#include "support/temp_dir.h"

namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

struct ReplayRun {
    int status;
    std::string out;
    std::string err;
};

// Runs talvoren-replay in the current directory with the given key script.
ReplayRun replay(const std::string& keys) {
    write_file("keys.txt", keys);
    const std::string command =
        std::string("'") + TALVOREN_REPLAY + "' keys.txt frames >stdout.txt 2>stderr.txt";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file("stdout.txt"),
            read_file("stderr.txt")};
}

std::string record(const char* call, double lat, double lon) {
    locations r{};
    std::strcpy(r.callsign.data(), call);
    std::strcpy(r.country.data(), "USA");
    r.latitude = lat;
    r.longitude = lon;
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// Row `row` (1-25) of a text frame.
std::string frame_row(const std::string& frame, int row) {
    std::size_t start = 0;
    for (int k = 0; k < row; ++k) {
        start = frame.find('\n', start) + 1;
    }
    return frame.substr(start, frame.find('\n', start) - start);
}

// A fresh folder holds the shipped world outline; without HOMEQTH.DAT the map is rendered
// from it at start-up.
void seed_worldmap() {
    std::filesystem::copy_file(std::filesystem::path(TALVOREN_SOURCE_DIR) / "data" / "worldmap.dat",
                               "worldmap.dat");
}

// The home-station form of a first start: callsign, city, USA, state, latitude, longitude,
// and Y at the confirmation.
constexpr const char* kHomeForm = "k7abc<ENTER>Seattle<ENTER><ENTER>wa<ENTER>47.6<ENTER>122.33<ENTER>Y";

// A folder after a first start: the home station stored and its map rendered.
void set_up_home() {
    seed_worldmap();
    if (!std::filesystem::exists("location.dat")) {
        write_file("location.dat", "");
    }
    replay(std::string(kHomeForm) + "<ESC>");
    std::filesystem::remove_all("frames");
}

constexpr const char* kFarewell =
    "73 from Q3VEX...Please notify me of any unexplained errors or problems.\n";

TEST(Replay, EscapeAtTheMenuEndsWithTheFarewellAndStatusZero) {
    TempDir dir;
    set_up_home();
    const ReplayRun run = replay("<ESC>");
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
    const ReplayRun run = replay("");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "replay: out of keys\n");
    EXPECT_TRUE(std::filesystem::exists("frames/0001.txt"));
}

TEST(Replay, MissingDatabaseEndsWithItsMessage) {
    TempDir dir;
    set_up_home();
    std::filesystem::remove("location.dat");
    const ReplayRun run = replay("");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\"Get_Locations\" Can't open LOCATION.DAT file.\n");
    EXPECT_FALSE(std::filesystem::exists("frames/0001.txt"));
}

TEST(Replay, MissingWorldOutlineEndsWithItsMessageWhenTheMapIsRendered) {
    TempDir dir;
    write_file("location.dat", "");
    const ReplayRun run = replay(kHomeForm);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\"Drawmap\" Can't open worldmap.dat \n");
    EXPECT_FALSE(std::filesystem::exists("map.grf"));
}

TEST(Replay, CallsignSearchShowsTheMapAndReturnsToTheMenu) {
    TempDir dir;
    set_up_home();
    write_file("location.dat", record("G4ABC", 51.5, 0.12) + record("W1AW", 41.71, 72.73));
    const ReplayRun run = replay("w1<ENTER> <ESC>");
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
    write_file("location.dat", record("W1AW", 41.71, 72.73));
    replay("zz<ENTER><ESC>");
    const std::string failed = read_file("frames/0004.txt");
    EXPECT_NE(frame_row(failed, 16).find("ZZ"), std::string::npos);
    EXPECT_NE(frame_row(failed, 17).find("Sorry, Request Not In Data Base!"), std::string::npos);
    EXPECT_NE(frame_row(failed, 20).find("F1-City"), std::string::npos);
}

}  // namespace
