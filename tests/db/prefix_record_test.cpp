// Which record stands for a callsign resolved through the shipped country file, in a small
// database of prefix records and full calls.
#include "db/prefix_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/records.h"
#include "support/temp_dir.h"

namespace {

using testing_support::record;

std::optional<CtyTable> shipped_cty() {
    const std::string text = testing_support::read_file(std::filesystem::path(TALVOREN_SOURCE_DIR) /
                                                        "data" / "sources" / "cty.dat");
    CtyError error{};
    return parse_cty(text, error);
}

// Prefix records of several entities, call-area records, full calls that must never stand
// in for an entity, and a record of another entity that a digit would make look like one.
const std::vector<locations> kTable = {
    record("3D2", "", "", "Fiji"),                    // 0
    record("3D2/C", "", "", "Conway Reef"),           // 1
    record("DL", "", "", "Germany"),                  // 2
    record("I", "", "", "Italy"),                     // 3
    record("JA", "", "", "Japan"),                    // 4
    record("JA1", "Tokyo", "", "Japan"),              // 5
    record("K", "", "", "USA"),                       // 6
    record("K1ABC", "Boston", "MA", "USA"),           // 7: a full call
    record("KH6", "", "", "Hawaii"),                  // 8
    record("KL", "", "", "Alaska"),                   // 9
    record("UA", "", "", "Russia"),                   // 10
    record("UA0", "Vladivostok", "", "Russia Asia"),  // 11
    record("UA9", "", "", "Asia. Russia"),            // 12
    record("VE", "", "", "Canada"),                   // 13
    record("ve2", "Montreal", "QC", "Canada"),        // 14: lower case
    record("VE3", "Toronto", "ON", "Canada"),         // 15
    record("VP2E", "", "", "Anguilla"),               // 16
    record("W1", "Boston", "MA", "USA"),              // 17
    record("W4", "Atlanta", "GA", "USA"),             // 18
    record("W1AW", "Newington", "CT", "USA"),         // 19: a full call
    record("W4", "Macon", "GA", "USA"),               // 20: a second W4 loses to the first
    record("UA1N", "Petrozavodsk", "", "Russia"),     // 21: a longer alias prefix of UA's
};

struct Case {
    const char* typed;
    int record;  // -1: none
};

const Case kCases[] = {
    {"JA1ABC", 5},                   // the call-area record
    {"JA2ABC", 4},                   // no JA2: the entity's prefix
    {"7J1ABC", 5},                   // an alias prefix, and JA1 for its call area
    {"W1XYZ", 17},   {"K4ABC", 18},  // W is an alias of the USA: W4 is the call area's record
    {"AA4XX", 18},   {"N7ABC", 6},   // no W7: the primary prefix
    {"W1AW/4", 18},                  // the call moved to area 4
    {"K1ABC/P", 17},                 // never the full-call record K1ABC
    {"KL7/W1AW", 9}, {"KH6/W1AW", 8},
    {"K6ABC", 6},  // KH6 is Hawaii's, not a US record
    {"VA3ABC", 15},  {"VE2ABC", 14},
    {"VO1ABC", 13},  {"RA0ABC", 11},  // UA0 is an alias of Asiatic Russia, and of area 0
    {"UA9ABC", 12},  {"UA1ABC/9", 12},
    {"UA3ABC", 10},  {"IT9ABC", 3},  // Sicily counts for Italy
    {"UA1NAB", 21},  // the longest record the call begins with, though UA is the primary
    {"dl1abc/p", 2}, {"VP2E/K1ABC", 16},
    {"3D2CR", 1},                     // an exact call of Conway Reef: its primary prefix record
    {"3D2AB", 0},    {"HL1ABC", -1},  // Korea has no record here
    {"W1AW/MM", -1},
};

class PrefixRecord : public ::testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite() { cty = shipped_cty(); }
    static void TearDownTestSuite() { cty.reset(); }
    static inline std::optional<CtyTable> cty;
};

TEST_P(PrefixRecord, IsTheBestExistingPrefixRecordOfTheEntity) {
    ASSERT_TRUE(cty);
    const Case& c = GetParam();
    const auto call = cty_find_call(*cty, c.typed);
    const int found =
        call ? prefix_record(*cty, *call, kTable.data(), static_cast<int>(kTable.size())) : -1;
    EXPECT_EQ(found, c.record) << c.typed << " gave "
                               << (found >= 0
                                       ? kTable[static_cast<std::size_t>(found)].callsign.data()
                                       : "none");
}

INSTANTIATE_TEST_SUITE_P(Calls, PrefixRecord, ::testing::ValuesIn(kCases));

TEST(PrefixRecordTable, AWaeOnlyEntitysOwnRecordWinsAndOnlyLoadedRecordsCount) {
    const auto cty = shipped_cty();
    ASSERT_TRUE(cty);
    const std::vector<locations> table = {record("I", "", "", "Italy"),
                                          record("IT9", "Palermo", "", "Sicily")};
    const auto call = cty_find_call(*cty, "IT9ABC");
    ASSERT_TRUE(call);
    EXPECT_EQ(prefix_record(*cty, *call, table.data(), 2), 1);
    EXPECT_EQ(prefix_record(*cty, *call, table.data(), 1), 0);
    EXPECT_EQ(prefix_record(*cty, *call, table.data(), 0), -1);
}

}  // namespace
