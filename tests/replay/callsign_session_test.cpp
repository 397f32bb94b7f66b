// Full callsigns typed at the main menu with the shipped country file in the folder, run by
// the replay tool: each shows the same map as a search for its entity's record, and without
// the file each fails as a search for text no record begins with.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/replay_session.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

class CallsignSessions : public ::testing::Test {
  protected:
    void SetUp() override {
        seed_worldmap();
        // One record for each entity, so no search offers a next match.
        write_file("location.dat", record("DL", "", "", "Germany", 51.0, -10.0) +
                                       record("JA", "", "", "Japan", 36.4, -138.38) +
                                       record("KL", "", "", "Alaska", 61.4, 148.87) +
                                       record("VP2E", "", "", "Anguilla", 18.23, 63.0) +
                                       record("W1", "Boston", "MA", "USA", 42.36, 71.06));
        const Session setup = replay(std::string(kFirstStartForm) + "<ESC>", "setup");
        ASSERT_EQ(setup.status, 0);
        ASSERT_TRUE(fs::exists("map.grf"));
    }

    // The map frame of a callsign search, and the frame after it.
    static std::string map_of(const std::string& typed, const std::string& folder) {
        const Session s = replay(typed + "<ENTER> <ESC>", folder);
        EXPECT_EQ(s.status, 0) << typed;
        EXPECT_EQ(s.out, kFarewell) << typed;
        const std::string k = kinds(s);
        // The menu, one frame a typed character, the map, the menu again.
        EXPECT_EQ(k, std::string(typed.size() + 1, 't') + "gt") << typed;
        const std::size_t g = k.find('g');
        return g == std::string::npos ? std::string() : frame(s.frames[g], folder);
    }

    TempDir dir;
};

TEST_F(CallsignSessions, AFullCallsignShowsTheMapOfItsEntitysRecord) {
    fs::copy_file(fs::path(TALVOREN_SOURCE_DIR) / "data" / "sources" / "cty.dat", "cty.dat");
    const struct {
        const char* typed;
        const char* record;
    } cases[] = {
        {"JA1ABC", "JA"},
        {"KL7/W1AW", "KL"},
        {"VP2E/K1ABC", "VP2E"},
        {"dl1abc/p", "DL"},
    };
    std::string previous;
    for (const auto& c : cases) {
        const std::string by_call = map_of(c.typed, std::string("call-") + c.record);
        const std::string by_record = map_of(c.record, std::string("record-") + c.record);
        ASSERT_FALSE(by_call.empty()) << c.typed;
        EXPECT_EQ(by_call, by_record) << c.typed << " does not show the map of " << c.record;
        EXPECT_NE(by_call, previous) << c.typed;
        previous = by_call;
    }
}

TEST_F(CallsignSessions, WithoutTheCountryFileAFullCallsignFailsAsBefore) {
    const std::string typed = "JA1ABC";
    const Session s = replay(typed + "<ENTER><ESC>");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.out, kFarewell);
    ASSERT_EQ(kinds(s), std::string(typed.size() + 2, 't'));
    const std::string failed = frame(s.frames.back());
    EXPECT_EQ(frame_row(failed, 16).find("JA1ABC"), 35u);  // window column 28
    EXPECT_EQ(frame_row(failed, 17).find("Sorry, Request Not In Data Base!"), 22u);
}

TEST_F(CallsignSessions, CallsOfTheShippedDataShowTheirEntitysRightRecord) {
    fs::copy_file(fs::path(TALVOREN_SOURCE_DIR) / "data" / "sources" / "cty.dat", "cty.dat");
    fs::copy_file(fs::path(TALVOREN_SOURCE_DIR) / "data" / "location.dat", "location.dat",
                  fs::copy_options::overwrite_existing);
    const struct {
        const char* typed;
        const char* record;
    } cases[] = {
        {"KH7XYZ", "KH6"},    {"UA0ABC", "UA0A"}, {"KH6ABC/2", "W2"},
        {"VE2/W5GED", "VE2"}, {"KG4ABC", "W4"},   {"K4ABC", "W4"},
    };
    for (const auto& c : cases) {
        const std::string by_call = map_of(c.typed, std::string("call-") + c.typed);
        const std::string by_record = map_of(c.record, std::string("record-") + c.typed);
        ASSERT_FALSE(by_call.empty()) << c.typed;
        EXPECT_EQ(by_call, by_record) << c.typed << " does not show the map of " << c.record;
    }
}

TEST_F(CallsignSessions, AFifoNamedCtyDatHoldsNothingUp) {
    const std::string typed = "JA1ABC";
    const Session without = replay(typed + "<ENTER><ESC>", "without");
    ASSERT_EQ(mkfifo("cty.dat", 0600), 0);
    write_file("keys.txt", typed + "<ENTER><ESC>");
    // Bounded: a program that waits on the FIFO is killed and fails the test.
    const std::string command =
        std::string("timeout 20 '") + TALVOREN_REPLAY + "' keys.txt with >stdout.txt 2>stderr.txt";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    ASSERT_EQ(WEXITSTATUS(raw), 0) << "124 is the timeout";
    EXPECT_EQ(read_file("stdout.txt"), kFarewell);
    // Every frame as without the file: the search fails the same way.
    std::vector<std::string> with;
    for (const auto& entry : fs::directory_iterator("with")) {
        with.push_back(entry.path().filename().string());
    }
    std::sort(with.begin(), with.end());
    ASSERT_EQ(with, without.frames);
    for (const std::string& name : with) {
        EXPECT_EQ(frame(name, "with"), frame(name, "without")) << name;
    }
    EXPECT_NE(frame_row(frame(with.back(), "with"), 17).find("Sorry, Request Not In Data Base!"),
              std::string::npos);
}

}  // namespace
