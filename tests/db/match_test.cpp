// The search rule: a case-blind prefix over the typed length, and which later record a
// search of each kind offers next.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "db/match.h"
#include "support/records.h"
#include "ui/state.h"

namespace {

struct FieldCase {
    const char* name;
    const char* field;  // copied into a 7-byte field, unterminated when it fills it
    const char* text;
    bool matches;
};

const FieldCase kFieldCases[] = {
    {"whole_field", "W1AW", "W1AW", true},
    {"beginning", "W1AW", "W1", true},
    {"letters_ignore_case", "w1aw", "W1A", true},
    {"text_lower_field_upper", "K9XYZ", "k9x", true},
    {"empty_text_matches_anything", "W1AW", "", true},
    {"different_character", "W1AW", "W2", false},
    {"field_shorter_than_text", "W1", "W1A", false},
    {"empty_field", "", "W", false},
    {"non_letters_compared_exactly", "W1AW", "W!", false},
    {"full_field_without_terminator", "ABCDEFG", "abcdefg", true},
    {"text_longer_than_full_field", "ABCDEFG", "ABCDEFGH", false},
};

class FieldMatch : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldMatch, ComparesTheTypedLengthOnly) {
    const FieldCase& c = GetParam();
    // A marker byte right behind the field: reading it would make the long cases match.
    std::array<char, 8> storage{};
    std::memcpy(storage.data(), c.field, std::strlen(c.field));
    storage[7] = 'H';
    EXPECT_EQ(field_matches(storage.data(), 7, c.text), c.matches);
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldMatch, ::testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

using testing_support::put;
using testing_support::record;

class NextMatch : public ::testing::Test {
  protected:
    void SetUp() override {
        destination.fill(locations{});
        const locations table[] = {
            record("K1ABC", "Boston", "MA", "USA"),      // 0
            record("K2DEF", "Albany", "NY", "USA"),      // 1
            record("VE3XX", "Toronto", "ON", "Canada"),  // 2
            record("K3GHI", "boston", "", "England"),    // 3
            record("W1AW", "Newington", "CT", "usa"),    // 4
        };
        records = 0;
        for (const locations& r : table) {
            destination[static_cast<std::size_t>(records++)] = r;
        }
        // Behind the last record: a slot that matches everything searched below.
        destination[5] = record("K9ZZZ", "Boston", "NY", "USA");
    }
    void search(std::int16_t kind, const char* text) {
        fkey = kind;
        input.fill('\0');
        std::strcpy(input.data(), text);
    }
};

TEST_F(NextMatch, CallsignLooksAtTheNeighbourOnly) {
    search(0, "k");
    EXPECT_EQ(next_match(0), 1);
    // K3GHI also begins with K, but VE3XX stands between.
    EXPECT_EQ(next_match(1), -1);
    EXPECT_EQ(next_match(2), 3);
    EXPECT_EQ(next_match(-1), 0);
}

TEST_F(NextMatch, CallsignNeverReachesPastTheLastRecord) {
    search(0, "W");
    EXPECT_EQ(next_match(3), 4);
    search(0, "K");
    EXPECT_EQ(next_match(4), -1);
}

TEST_F(NextMatch, CityStateAndCountryScanEveryLaterRecord) {
    const struct {
        std::int16_t kind;
        const char* text;
        std::int16_t after;
        std::int16_t expected;
    } cases[] = {
        {1, "BOSTON", -1, 0}, {1, "BOSTON", 0, 3},   {1, "Boston", 3, -1},     {2, "ny", 0, 1},
        {2, "NY", 1, -1},     {2, "o", -1, 2},       {3, "USA", 1, 4},         {3, "USA", 4, -1},
        {3, "Can", 0, 2},     {3, "England", 3, -1}, {1, "Bostonian", -1, -1},
    };
    for (const auto& c : cases) {
        search(c.kind, c.text);
        EXPECT_EQ(next_match(c.after), c.expected)
            << "fkey " << c.kind << " text " << c.text << " after " << c.after;
    }
}

TEST_F(NextMatch, AnEmptyDatabaseOffersNothing) {
    records = 0;
    for (std::int16_t kind = 0; kind < 4; ++kind) {
        search(kind, "B");
        EXPECT_EQ(next_match(-1), -1) << "fkey " << kind;
    }
}

}  // namespace
