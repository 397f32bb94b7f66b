// The shipped location.dat answers what users type, loaded and searched by the program's own
// loader, search rule and sort.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "db/get_locations.h"
#include "db/match.h"
#include "db/sort.h"
#include "platform/console.h"
#include "support/scripted_display.h"
#include "support/temp_dir.h"
#include "ui/state.h"

namespace {

using testing_support::read_file;
using testing_support::TempDir;

const std::filesystem::path kShipped =
    std::filesystem::path(TALVOREN_SOURCE_DIR) / "data" / "location.dat";

class ShippedDatabase : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::copy_file(kShipped, "location.dat");
        destination.fill(locations{});
        get_locations();
    }
    TempDir dir_;
};

TEST_F(ShippedDatabase, LeavesTheUserRoomAndIsInCallsignOrder) {
    EXPECT_GT(records, 400);
    EXPECT_LE(records, 560);  // of the 700 the editor takes
    const std::string shipped = read_file("location.dat");
    // The program's own sort must find nothing to move: the continued callsign search only
    // looks at the next record.
    testing_support::use_keys("");
    sort();
    EXPECT_TRUE(read_file("location.dat") == shipped) << "the sort reordered the shipped file";
}

struct Search {
    std::int16_t kind;  // 1 city, 2 state, 3 country
    const char* text;   // as the user types it
    const char* first;  // callsign of the first record found
    const char* field;  // that record's city (kind 1, 2) or country (kind 3)
};

// Places users look for, and which record a search shows first (table order).
const Search kSearches[] = {
    {1, "Tokyo", "JA", "Tokyo"},
    {1, "Sydney", "VK2", "Sydney"},
    {1, "Anchorage", "KL7", "Anchorage"},
    {1, "Moscow", "UA", "Moscow"},
    {1, "Vladivostok", "UA0", "Vladivostok"},
    {1, "Boston", "W1", "Boston"},
    {1, "Sao Paulo", "PY2", "Sao Paulo"},
    {1, "Buenos Aires", "LU", "Buenos Aires"},
    {1, "Cape Town", "ZS1", "Cape Town"},
    {1, "London", "G", "London"},
    {1, "Berlin", "DL", "Berlin"},
    {1, "Honolulu", "KH6", "Honolulu"},
    {1, "Washington", "K", "Washington"},
    {1, "Beijing", "BY", "Beijing"},
    {1, "Geneva", "4U1I", "Geneva"},
    {1, "Perth", "VK6", "Perth"},
    {1, "auckland", "ZL1", "Auckland"},
    {1, "Rio", "PY1", "Rio de Janeiro"},
    {1, "Kingston", "6Y", "Kingston"},  // Jamaica's comes before Norfolk Island's
    {1, "Petropavlovsk", "UA0Z", "Petropavlovsk-Kam."},
    {1, "Astana", "UN", "Astana"},
    {2, "dc", "K", "Washington"},
    {3, "Russia", "UA", "Russia Eur."},
    {3, "Russia Asia", "UA0", "Russia Asia"},
    {3, "Korea", "HL", "Korea South"},
    {3, "Korea North", "P5", "Korea North"},
    {3, "Japan", "JA", "Japan"},
    {3, "USA", "K", "USA"},
    {3, "Canada", "VE", "Canada"},
    {3, "Malaysia", "9M2", "Malaysia W."},
    {3, "Congo", "9Q", "Congo DR"},
    {3, "Brazil", "PY", "Brazil"},
    {3, "germany", "DL", "Germany"},
    {3, "Kiribati", "T30", "Kiribati W."},
    {3, "Papua New", "P2", "Papua New G."},
    {3, "Gambia", "C5", "Gambia"},
};

class ShippedSearch : public ShippedDatabase, public ::testing::WithParamInterface<Search> {};

TEST_P(ShippedSearch, FindsThePlaceFirst) {
    const Search& s = GetParam();
    fkey = s.kind;
    input.fill('\0');
    std::strcpy(input.data(), s.text);
    const std::int16_t found = next_match(-1);  // every record after -1 is every record
    ASSERT_GE(found, 0) << s.text << " finds nothing";
    const locations& r = destination[static_cast<std::size_t>(found)];
    EXPECT_STREQ(r.callsign.data(), s.first) << s.text;
    EXPECT_STREQ(s.kind == 3 ? r.country.data() : r.city.data(), s.field) << s.text;
}

INSTANTIATE_TEST_SUITE_P(Typed, ShippedSearch, ::testing::ValuesIn(kSearches),
                         [](const auto& info) {
                             std::string name = std::to_string(info.index) + "_";
                             for (const char c : std::string(info.param.text)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
