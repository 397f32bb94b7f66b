// The database editor driven through the whole program by the replay tool: scrolling and
// paging a table of 30 records, deleting, adding at the full table, and the files afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/replay_session.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

constexpr int kRecordBytes = 58;

// Callsigns C000, C001, ... in callsign order.
std::string numbered_records(int n) {
    std::string bytes;
    for (int k = 0; k < n; ++k) {
        char call[16];
        std::snprintf(call, sizeof call, "C%03d", k);
        bytes += record(call, "Springfield", "IL", "USA", 39.8 + k * 0.01, 89.65);
    }
    return bytes;
}

// The callsign column (screen columns 10 to 13) and the attribute of screen row `row`.
std::string row_call(const std::string& text, int row) {
    return frame_row(text, row).substr(9, 4);
}
std::string row_attr(const std::string& text, int row) {
    return frame_row(text, 25 + row).substr(2 * 8, 2);  // screen column 9
}

// Which window row of the list (1-12) is highlighted, 0 for none.
int highlighted_row(const std::string& text) {
    for (int row = 1; row <= 12; ++row) {
        if (row_attr(text, row + 7) == "20") {
            return row;
        }
    }
    return 0;
}

class EditorSession : public ::testing::Test {
  protected:
    void start_with(int records) {
        seed_worldmap();
        database = numbered_records(records);
        write_file("location.dat", database);
        ASSERT_EQ(replay(std::string(kFirstStartForm) + "<ESC>", "setup").status, 0);
    }
    std::string list(const Session& s, std::size_t index) { return frame(s.frames.at(index)); }

    TempDir dir;
    std::string database;
};

TEST_F(EditorSession, ScrollAndPageKeysWalkTheListOfThirtyRecords) {
    start_with(30);
    std::string keys = "<F5>";
    for (int k = 0; k < 12; ++k) {
        keys += "<DOWN>";
    }
    keys += "<PGDN><PGUP><ESC><ESC>";
    const Session s = replay(keys);
    ASSERT_EQ(s.status, 0);
    ASSERT_EQ(s.frames.size(), 17u);

    const std::string first = list(s, 1);  // the editor on entry
    EXPECT_EQ(row_call(first, 8), "C000");
    EXPECT_EQ(row_call(first, 19), "C011");
    EXPECT_EQ(highlighted_row(first), 1);

    const std::string bottom = list(s, 12);  // eleven downs: the last row of the page
    EXPECT_EQ(row_call(bottom, 8), "C000");
    EXPECT_EQ(highlighted_row(bottom), 12);

    const std::string scrolled = list(s, 13);  // one more: the list scrolls by one line
    EXPECT_EQ(row_call(scrolled, 8), "C001");
    EXPECT_EQ(row_call(scrolled, 19), "C012");
    EXPECT_EQ(highlighted_row(scrolled), 12);

    const std::string next_page = list(s, 14);  // PgDn: the 12 after the page, first lit
    EXPECT_EQ(row_call(next_page, 8), "C013");
    EXPECT_EQ(row_call(next_page, 19), "C024");
    EXPECT_EQ(highlighted_row(next_page), 1);

    const std::string back = list(s, 15);  // PgUp: the 12 before, first lit
    EXPECT_EQ(row_call(back, 8), "C001");
    EXPECT_EQ(row_call(back, 19), "C012");
    EXPECT_EQ(highlighted_row(back), 1);

    EXPECT_NE(frame_row(list(s, 16), 20).find("F1=City"), std::string::npos);
    EXPECT_EQ(read_file("location.dat"), database);  // browsing writes nothing
}

TEST_F(EditorSession, DeleteAnsweredWithNKeepsTheRecordAndWithYRewritesTheFile) {
    start_with(30);
    const Session s = replay("<F5><DOWN><F3>n<DOWN><F3>y<ESC><ESC>");
    ASSERT_EQ(s.status, 0);
    // N kept C001; after it the list restarts at the top, so Y deletes C001 after one Down.
    const std::string expected =
        database.substr(0, kRecordBytes) + database.substr(2 * kRecordBytes);
    EXPECT_EQ(read_file("location.dat"), expected);
    EXPECT_NE(frame(s.frames.at(3)).find("DELETING THE FOLLOWING RECORD!!!!"), std::string::npos);
}

TEST_F(EditorSession, AddingToSixHundredNinetyNineRecordsFillsTheTableAndTheNextAddIsRefused) {
    start_with(699);
    const std::string form = "A1<ENTER>Albany<ENTER><ENTER>ny<ENTER>42.65<ENTER>73.75<ENTER>Y";
    const Session s = replay("<F5><F1>" + form + "<F1>x<ESC><ESC>");
    ASSERT_EQ(s.status, 0);
    const std::string file = read_file("location.dat");
    ASSERT_EQ(file.size(), 700u * kRecordBytes);
    // The new record leads; behind its texts' NULs lie whatever bytes its slot held before.
    locations added;
    std::memcpy(&added, file.data(), sizeof added);
    EXPECT_STREQ(added.callsign.data(), "A1");
    EXPECT_STREQ(added.city.data(), "Albany");
    EXPECT_STREQ(added.state.data(), "NY");
    EXPECT_STREQ(added.country.data(), "USA");
    const double latitude = added.latitude;
    const double longitude = added.longitude;
    EXPECT_EQ(latitude, 42.65);
    EXPECT_EQ(longitude, 73.75);
    EXPECT_EQ(file.substr(kRecordBytes), database);  // the others moved up by one, intact
    // The frame waiting for the key after the second F1 shows the refusal.
    const std::string refused = frame(s.frames.at(s.frames.size() - 3));
    EXPECT_NE(refused.find("SORRY! Data Base Full."), std::string::npos);
    EXPECT_NE(refused.find("Press any key to continue."), std::string::npos);
}

TEST_F(EditorSession, HomeStationFileHoldsTheRecordTheFormWrote) {
    start_with(3);
    EXPECT_EQ(read_file("HOMEQTH.DAT"), record("AB1CD", "Seattle", "WA", "USA", 47.6, 122.33));
    EXPECT_EQ(fs::file_size("map.grf"), 8u * 38404u);
}

}  // namespace
