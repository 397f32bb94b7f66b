// Which record stands for a callsign resolved through the shipped country file, in a small
// database of prefix records and full calls.
#include "db/prefix_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/records.h"
#include "support/temp_dir.h"

namespace {

using testing_support::record;

std::optional<CtyTable> shipped_cty() {
    const std::string text = testing_support::read_file(std::filesystem::path(TALVOREN_SOURCE_DIR) /
                                                        "data" / "sources" / "cty.dat");
    CtyError error{};
    return parse_cty(text, &error);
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

// The shipped location.dat, as both programs load it.
std::vector<locations> shipped_records() {
    const std::string bytes = testing_support::read_file(
        std::filesystem::path(TALVOREN_SOURCE_DIR) / "data" / "location.dat");
    std::vector<locations> table(bytes.size() / sizeof(locations));
    std::memcpy(table.data(), bytes.data(), table.size() * sizeof(locations));
    return table;
}

struct Shown {
    const char* typed;
    const char* record;  // callsign of the shipped record shown
};

// What the menu's search and talvoren-qrb show for a callsign no shipped record begins
// with, both programs going through cty_find_call and prefix_record.
class ShippedRecord : public ::testing::TestWithParam<Shown> {
  protected:
    static void SetUpTestSuite() {
        cty = shipped_cty();
        table = shipped_records();
    }
    static void TearDownTestSuite() { cty.reset(); }
    static inline std::optional<CtyTable> cty;
    static inline std::vector<locations> table;
};

TEST_P(ShippedRecord, IsTheOneLoggersWouldName) {
    ASSERT_TRUE(cty);
    ASSERT_GT(table.size(), 400u);
    const Shown& c = GetParam();
    const auto call = cty_find_call(*cty, c.typed);
    ASSERT_TRUE(call) << c.typed;
    const int found = prefix_record(*cty, *call, table.data(), static_cast<int>(table.size()));
    ASSERT_GE(found, 0) << c.typed;
    EXPECT_STREQ(table[static_cast<std::size_t>(found)].callsign.data(), c.record) << c.typed;
}

// The entity's primary or alias prefix record, though it ends in another digit than the
// call's area (entities and exact calls read off the shipped cty.dat).
const Shown kOwnRecords[] = {
    {"KH7XYZ", "KH6"}, {"VK0AB", "CE9"},  {"KC4AAA", "CE9"},  // Hawaii; Antarctica
    {"3Y0AB", "CE9"},  {"ZS7AB", "CE9"},  {"KP3XYZ", "KP4"},  // Puerto Rico
    {"9M8AB", "9M6"},  {"PJ6AB", "PJ5"},  {"P6SZ", "P5"},     // East Malaysia; Saba; DPRK
    {"CT9XYZ", "CT3"},                                        // Madeira
    {"KD4NFW", "KH6"}, {"SV0XAI", "SV9"},                     // exact calls: Hawaii, Crete
    {"R22SKE", "UA9"},  // Asiatic Russia's primary, not the region record UA0A
};
INSTANTIATE_TEST_SUITE_P(OwnRecords, ShippedRecord, ::testing::ValuesIn(kOwnRecords));

// A record the call begins with that goes on past its area digit names a region within the
// area; one that ends before the digit does not beat the area's record.
const Shown kRegionRecords[] = {
    {"UA0ABC", "UA0A"}, {"UA0CAB", "UA0C"}, {"UA0QAA", "UA0Q"}, {"UA0FCB/P", "UA0F"},
    {"UA0XYZ", "UA0"},  {"K4ABC", "W4"},    {"JA1ABC", "JA1"},
};
INSTANTIATE_TEST_SUITE_P(RegionRecords, ShippedRecord, ::testing::ValuesIn(kRegionRecords));

// A US call's /n is call district n of the 48 states; elsewhere /n moves the call's digit.
const Shown kUsDistricts[] = {
    {"KH6ABC/2", "W2"}, {"KP4AB/1", "W1"},   {"KH2AB/6", "W6"},   {"AH6AB/3", "W3"},
    {"KL7XYZ/4", "W4"}, {"KH0AB/7", "W7"},   {"W1AW/4", "W4"},    {"AA4XX/5", "W5"},
    {"K1ABC/0", "W0"},  {"JA1ABC/4", "JA4"}, {"VE3ABC/2", "VE2"}, {"KH6/W1AW", "KH6"},
};
INSTANTIATE_TEST_SUITE_P(UsDistricts, ShippedRecord, ::testing::ValuesIn(kUsDistricts));

// An exact call written with a portable prefix is in its prefix's area (=VE2/W5GED(2)[4] is
// in Canada's list); one written with another station's call in that station's area.
const Shown kExactPortable[] = {
    {"VE2/W5GED", "VE2"},
    {"W5GED/VE2", "VE2"},
    {"DL5MC/BY1PK", "BY1"},
    {"7K1OUO/BY4AOH", "BY4"},
};
INSTANTIATE_TEST_SUITE_P(ExactPortable, ShippedRecord, ::testing::ValuesIn(kExactPortable));

// Only KG4 calls with a two-letter suffix are Guantanamo Bay's; the others are the USA's.
const Shown kGuantanamo[] = {
    {"KG4ABC", "W4"}, {"KG4A", "W4"},     {"KG4ABCD", "W4"},   {"kg4xyz", "W4"},
    {"KG4AB", "KG4"}, {"KG4AB/P", "KG4"}, {"KG4/W1AW", "KG4"}, {"W1AW/KG4", "KG4"},
};
INSTANTIATE_TEST_SUITE_P(Guantanamo, ShippedRecord, ::testing::ValuesIn(kGuantanamo));

// Operating suffixes name no prefix.
const Shown kOperatingSuffixes[] = {
    {"DL1ABC/LH", "DL"},   {"DL1ABC/A", "DL"},     {"DL1ABC/B", "DL"},
    {"DL1ABC/QRPP", "DL"}, {"JA1ABC/LH/P", "JA1"}, {"OH2ABC/LH", "OH"},
};
INSTANTIATE_TEST_SUITE_P(OperatingSuffixes, ShippedRecord, ::testing::ValuesIn(kOperatingSuffixes));

TEST(PrefixRecordTable, ARegionRecordOfTheUsersOwnBeatsTheAreasRecord) {
    const auto cty = shipped_cty();
    ASSERT_TRUE(cty);
    const std::vector<locations> table = {record("UA", "", "", "Russia"),
                                          record("UA1", "St. Petersburg", "", "Russia"),
                                          record("UA1N", "Petrozavodsk", "", "Russia")};
    for (const auto& [typed, want] : {std::pair{"UA1NAB", 2}, {"UA1ABC", 1}, {"UA3ABC", 0}}) {
        const auto call = cty_find_call(*cty, typed);
        ASSERT_TRUE(call) << typed;
        EXPECT_EQ(prefix_record(*cty, *call, table.data(), 3), want) << typed;
    }
}

// Calls of every shape cty.dat gives: each exact call, and each prefix as a call with and
// without an area digit of its own, portable both ways and moved to a call area.
std::vector<std::string> calls_of(const CtyTable& cty) {
    std::vector<std::string> calls;
    for (const CtyPrefix& p : cty.prefixes) {
        const std::string text = p.text.data();
        if (p.exact) {
            calls.push_back(text);
            continue;
        }
        const bool digit = text.back() >= '0' && text.back() <= '9';
        calls.push_back(text + (digit ? "ABC" : "1ABC"));
        calls.push_back(text + (digit ? "AA" : "0AB"));
        calls.push_back(text + "/W1AW");
        calls.push_back("DL1ABC/" + text);
        calls.push_back(text + (digit ? "XY/7" : "9XY/3"));
    }
    return calls;
}

TEST(PrefixRecordTable, TheIndexAgreesWithExaminingEveryRecord) {
    const auto cty = shipped_cty();
    ASSERT_TRUE(cty);
    std::vector<locations> table = shipped_records();
    const std::vector<std::string> calls = calls_of(*cty);
    ASSERT_GT(calls.size(), 50000u);
    // The shipped records, then the same sorted otherwise, fewer, and one changed: the index
    // follows each table it is given.
    const auto agree = [&](const char* table_name) {
        const int count = static_cast<int>(table.size());
        int found = 0;
        for (const std::string& typed : calls) {
            const auto call = cty_find_call(*cty, typed);
            if (!call) {
                continue;
            }
            const int want = prefix_record_by_scan(*cty, *call, table.data(), count);
            ASSERT_EQ(prefix_record(*cty, *call, table.data(), count), want)
                << typed << " in " << table_name;
            found += want >= 0;
        }
        EXPECT_GT(found, static_cast<int>(calls.size() / 4)) << table_name;
    };
    agree("the shipped records");
    std::reverse(table.begin(), table.end());
    agree("the records reversed");
    table.resize(table.size() / 2);
    agree("half the records");
    for (locations& r : table) {
        r.callsign[0] = r.callsign[0] == 'W' ? 'K' : r.callsign[0];
    }
    agree("the W records renamed");
}

}  // namespace
