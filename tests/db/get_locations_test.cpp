// Loading location.dat into the table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "db/get_locations.h"
#include "support/temp_dir.h"
#include "ui/state.h"

namespace {

using testing_support::TempDir;
using testing_support::write_file;

// A record as the file holds it, with junk behind the NULs that must survive.
std::string record_bytes(const char* call, double lat, double lon) {
    locations r;
    std::memset(&r, 0x5A, sizeof r);
    std::strcpy(r.callsign.data(), call);
    std::strcpy(r.city.data(), "Seattle");
    std::strcpy(r.state.data(), "WA");
    std::strcpy(r.country.data(), "USA");
    r.latitude = lat;
    r.longitude = lon;
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

std::string records_bytes(int n) {
    std::string bytes;
    for (int k = 0; k < n; ++k) {
        bytes += record_bytes(("C" + std::to_string(k)).c_str(), k * 0.1, -k * 0.2);
    }
    return bytes;
}

TEST(GetLocations, WholeRecordsAreLoadedAndATrailingPieceIsDropped) {
    const struct {
        std::size_t bytes;
        int records;
    } cases[] = {{0, 0}, {58, 1}, {58 * 3, 3}, {58 * 3 + 1, 3}, {58 * 3 + 57, 3}, {57, 0}};
    const std::string four = records_bytes(4);
    for (const auto& c : cases) {
        TempDir dir;
        write_file("location.dat", four.substr(0, c.bytes));
        records = 99;
        get_locations();
        EXPECT_EQ(records, c.records) << c.bytes << " bytes";
    }
}

TEST(GetLocations, RecordsKeepEveryByteAndTheFileOrder) {
    TempDir dir;
    const std::string bytes =
        record_bytes("W1AW", 41.71, 72.73) + record_bytes("AB1CD", -33.87, -151.21);
    write_file("location.dat", bytes);
    get_locations();
    ASSERT_EQ(records, 2);
    EXPECT_EQ(std::memcmp(&destination[0], bytes.data(), 2 * sizeof(locations)), 0);
    EXPECT_STREQ(destination[1].callsign.data(), "AB1CD");
    EXPECT_DOUBLE_EQ(destination[1].latitude, -33.87);
    EXPECT_DOUBLE_EQ(destination[1].longitude, -151.21);
}

TEST(GetLocations, MoreThanSevenHundredRecordsLoadTheFirstSevenHundred) {
    TempDir dir;
    write_file("location.dat", records_bytes(703));
    std::memset(&destination[kSpareSlot], 0, sizeof(locations));
    get_locations();
    EXPECT_EQ(records, 700);
    EXPECT_STREQ(destination[699].callsign.data(), "C699");
    EXPECT_EQ(destination[kSpareSlot].callsign[0], '\0');  // the spare slot is not loaded
}

TEST(GetLocationsDeathTest, MissingFileEndsTheProgramWithStatusZero) {
    TempDir dir;
    EXPECT_EXIT(get_locations(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
