// Putting the table into callsign order and writing it to location.dat.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "db/sort.h"
#include "platform/console.h"
#include "platform/screen.h"
#include "support/scripted_display.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "ui/state.h"

namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

constexpr std::uint8_t kRedOnGrey = 0x74;

// The record is packed: its doubles are read by value, never through a reference.
double value(double v) {
    return v;
}

class Sort : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::use_keys("");
        platform::window(9, 8, 71, 19);  // the editor's list window
        platform::textbackground(7);
        platform::textcolor(0);
        std::memset(destination.data(), 0x5A, sizeof destination);
        records = 0;
    }

    // A record tagged by its city, so its place can be followed; every slot keeps its own
    // junk byte behind the NULs.
    static void put(int slot, const char* call, const char* city) {
        locations& r = destination[slot];
        std::memset(&r, 0x40 + slot, sizeof r);
        std::strcpy(r.callsign.data(), call);
        std::strcpy(r.city.data(), city);
        std::strcpy(r.state.data(), "");
        std::strcpy(r.country.data(), "Testland");
        r.latitude = slot + 0.25;
        r.longitude = -slot - 0.5;
    }

    static void fill(const std::vector<const char*>& calls) {
        records = 0;
        for (const char* call : calls) {
            put(records, call, std::to_string(records).c_str());
            ++records;
        }
    }

    static std::string table_bytes() {
        return std::string(reinterpret_cast<const char*>(destination.data()),
                           static_cast<std::size_t>(records) * sizeof(locations));
    }

    static std::string spare_bytes() {
        return std::string(reinterpret_cast<const char*>(&destination[kSpareSlot]),
                           sizeof(locations));
    }

    TempDir dir_;
};

TEST_F(Sort, NoOrOneRecordIsWrittenAtOnceAndNothingIsExchanged) {
    for (const int n : {0, 1}) {
        write_file("location.dat", std::string(58 * 3, 'x'));
        fill(n == 0 ? std::vector<const char*>{} : std::vector<const char*>{"W1AW"});
        const std::string spare = spare_bytes();
        sort();
        EXPECT_EQ(read_file("location.dat"), table_bytes()) << n << " records";
        EXPECT_EQ(read_file("location.dat").size(), 58u * n);
        EXPECT_EQ(spare_bytes(), spare) << "the spare slot was used with " << n << " records";
    }
}

TEST_F(Sort, AnOrderedTableIsLeftAloneAndStillWritten) {
    fill({"9A1A", "DL1", "DL1ABC", "K1ABC", "W1AW"});
    const std::string before = table_bytes();
    const std::string spare = spare_bytes();
    sort();
    EXPECT_EQ(table_bytes(), before);
    EXPECT_EQ(spare_bytes(), spare);  // no exchange, so the first pass was the only one
    EXPECT_EQ(read_file("location.dat"), before);
}

TEST_F(Sort, CallsignOrder) {
    const struct {
        std::vector<const char*> calls;
        std::vector<const char*> order;  // the cities (first slots) in the order expected
        const char* why;
    } cases[] = {
        {{"W1AW", "w1aw", "W1AW"}, {"0", "1", "2"}, "equal keys keep their order"},
        {{"w1aw", "W1AW"}, {"0", "1"}, "case differences are equal keys"},
        {{"DL1ABC", "DL1"}, {"1", "0"}, "a beginning sorts first"},
        {{"K1ABC", "9A1A"}, {"1", "0"}, "digits before letters"},
        {{"W10", "W1/P"}, {"1", "0"}, "a slash before the digits"},
        {{"Z1", "a1"}, {"1", "0"}, "lower-case letters are folded"},
        {{"\xC4X", "ZZ"}, {"1", "0"}, "bytes compare unsigned"},
        {{"E", "D", "C", "B", "A"}, {"4", "3", "2", "1", "0"}, "reversed"},
        {{"B", "A", "b", "a"}, {"1", "3", "0", "2"}, "stable among equals"},
        {{"C", "A", "B", "A"}, {"1", "3", "2", "0"}, "duplicates moved apart"},
    };
    for (const auto& c : cases) {
        fill(c.calls);
        sort();
        ASSERT_EQ(records, static_cast<std::int16_t>(c.order.size()));
        for (int k = 0; k < records; ++k) {
            EXPECT_STREQ(destination[k].city.data(), c.order[k]) << c.why << ", slot " << k;
        }
        EXPECT_EQ(read_file("location.dat"), table_bytes()) << c.why;
    }
}

TEST_F(Sort, AnAppendedSmallestCallsignEndsFirstAndEverythingElseMovesUp) {
    fill({"DL1ABC", "G3XYZ", "JA1ZZZ", "K1ABC", "VK2AA", "W1AW", "ZL1AA"});
    put(records, "4X4AA", "appended");
    destination[records].latitude = 31.5;
    ++records;
    sort();
    EXPECT_STREQ(destination[0].callsign.data(), "4X4AA");
    EXPECT_STREQ(destination[0].city.data(), "appended");
    EXPECT_EQ(value(destination[0].latitude), 31.5);
    for (int k = 1; k < records; ++k) {
        EXPECT_STREQ(destination[k].city.data(), std::to_string(k - 1).c_str()) << k;
        EXPECT_EQ(value(destination[k].latitude), (k - 1) + 0.25) << k;
        EXPECT_EQ(value(destination[k].longitude), -(k - 1) - 0.5) << k;
    }
    // The last record moved towards the front was the appended one.
    EXPECT_STREQ(destination[kSpareSlot].callsign.data(), "4X4AA");
    EXPECT_STREQ(destination[kSpareSlot].city.data(), "appended");
    EXPECT_EQ(value(destination[kSpareSlot].latitude), 31.5);
}

TEST_F(Sort, OnlyTextsAndTheirNulsMoveSoTheJunkStaysWithItsSlot) {
    fill({"KB", "A"});
    std::strcpy(destination[0].city.data(), "Longer city");
    std::strcpy(destination[1].city.data(), "X");
    sort();
    // Slot 0 now holds "A" over its own old "KB": the byte behind the new NUL is slot 0's.
    EXPECT_STREQ(destination[0].callsign.data(), "A");
    EXPECT_EQ(destination[0].callsign[3], 0x40);
    EXPECT_STREQ(destination[0].city.data(), "X");
    EXPECT_EQ(destination[0].city[2], 'n');  // left over from "Longer city"
    EXPECT_EQ(destination[0].callsign[6], 0x40);
    EXPECT_EQ(destination[1].callsign[3], 0x41);
    EXPECT_EQ(destination[1].callsign[6], 0x41);
    EXPECT_STREQ(destination[1].city.data(), "Longer city");
    EXPECT_EQ(read_file("location.dat"), table_bytes());
}

TEST_F(Sort, ClearsTheWindowAndShowsPleaseWaitInRed) {
    platform::gotoxy(1, 1);
    platform::cputs("stale text of the list");
    fill({"B", "A"});
    sort();
    const auto& screen = platform::text_screen();
    std::string shown;
    for (int column = 33; column < 33 + 12; ++column) {
        shown += static_cast<char>(screen.at(column, 13).ch);
        EXPECT_EQ(screen.at(column, 13).attr, kRedOnGrey) << column;
    }
    EXPECT_EQ(shown, "Please Wait!");
    for (int column = 9; column < 9 + 22; ++column) {
        EXPECT_EQ(screen.at(column, 8).ch, ' ') << column;
        EXPECT_EQ(screen.at(column, 8).attr & 0xF0, 0x70) << column;  // light grey stays
    }
}

TEST_F(Sort, SwapExchangesNeighboursAndReturnsZero) {
    fill({"A", "B", "C"});
    EXPECT_EQ(swap(1), 0);
    EXPECT_STREQ(destination[1].callsign.data(), "C");
    EXPECT_STREQ(destination[2].callsign.data(), "B");
    EXPECT_EQ(value(destination[1].latitude), 2.25);
    EXPECT_EQ(value(destination[2].longitude), -1.5);
    EXPECT_STREQ(destination[kSpareSlot].callsign.data(), "C");
    EXPECT_STREQ(destination[0].callsign.data(), "A");
}

// quit prints its message on standard output, while a death test looks at standard error.
void send_stdout_to_stderr() {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

using SortDeathTest = Sort;

TEST_F(SortDeathTest, AFileThatCannotBeWrittenEndsTheProgramAndKeepsTheOldFile) {
    write_file("location.dat", "old database");
    std::filesystem::permissions("location.dat", std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::others_read);
    testing_support::open_folder_to_everyone();
    fill({"B", "A"});
    EXPECT_EXIT(
        {
            send_stdout_to_stderr();
            testing_support::drop_privileges();
            sort();
        },
        ::testing::ExitedWithCode(0), "\"Sort\" Can't open location.dat");
    EXPECT_EQ(read_file("location.dat"), "old database");
}

}  // namespace
