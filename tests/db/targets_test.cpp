// Targets as talvoren-qrb and talvoren-map read them: coordinates as hams write them, the
// words that make one target, and what a target resolves to and in which order.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/cty.h"
#include "db/targets.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace {

using testing_support::at;
using testing_support::record;

TEST(TargetCoordinates, ReadsLettersDegreesMinutesAndSignedDecimals) {
    const struct {
        const char* text;
        double latitude, west;  // degrees, North and West positive
    } cases[] = {
        {"47.6N 122.33W", 47.6, 122.33},
        {"47 36 N 122 20 W", 47.6, 122.0 + 20.0 / 60},
        {"47 36.5 N 122 20 W", 47.0 + 36.5 / 60, 122.0 + 20.0 / 60},
        {"47 36 30 N 122 20 15 W", 47.0 + 36.5 / 60, 122.0 + 20.25 / 60},
        {"47\u00B036'30\"N 122\u00B020'W", 47.0 + 36.5 / 60, 122.0 + 20.0 / 60},
        {"N 47 36 W 122 20", 47.6, 122.0 + 20.0 / 60},
        {"33 52 S, 151 12 E", -(33.0 + 52.0 / 60), -(151.0 + 12.0 / 60)},
        // Bare numbers count East positive here, unlike the forms.
        {"47.6 -122.33", 47.6, 122.33},
        {"-33.87,151.21", -33.87, -151.21},
        {"-33.87, 151.21", -33.87, -151.21},
        {"  0 0 ", 0.0, 0.0},
        {"90 180", 90.0, -180.0},
        {"-90 -180", -90.0, 180.0},
        {"4.76e1 -1.2233e2", 47.6, 122.33},
    };
    for (const auto& c : cases) {
        const auto point = parse_coordinates(c.text);
        ASSERT_TRUE(point.has_value()) << c.text;
        EXPECT_NEAR(point->latitude_deg, c.latitude, 1e-12) << c.text;
        EXPECT_NEAR(point->west_longitude_deg, c.west, 1e-12) << c.text;
    }
}

TEST(TargetCoordinates, RefusesWhatIsNotOnePlace) {
    for (const char* text :
         {"", "47.6", "47.6N", "47.6-122.33", "47.6 -122.33 5", "91 0", "0 180.5", "0x1A 0",
          "nan 0", "inf 0", "47 60 N 122 W", "47.5 30 N 122 W", "47 36 60 N 122 W",
          "47 36.5 30 N 122 W", "47 36 N", "W1", "CN87", "47.6,,122.33", "47 36 N 122 20 W 5"}) {
        EXPECT_FALSE(parse_coordinates(text).has_value()) << text;
    }
}

// A comma between the digits of a number written without a decimal point is its decimal
// comma; after a number with a decimal point a comma separates the two numbers.
TEST(TargetCoordinates, ReadsDecimalCommasOnlyInNumbersWithoutAPoint) {
    // Each text reads as the one beside it, written with points and blanks.
    const std::pair<const char*, const char*> same[] = {
        {"51,5N 0,12W", "51.5N 0.12W"},     {"N51,5 W0,12", "N51.5 W0.12"},
        {"51,5N,0,12W", "51.5N 0.12W"},     {"47 36,5 N 122 20 W", "47 36.5 N 122 20 W"},
        {"51,5 -0,12", "51.5 -0.12"},       {"-33,87, 151,21", "-33.87 151.21"},
        {"-33.87,151.21", "-33.87 151.21"}, {"51, 5", "51 5"},
    };
    for (const auto& [commas, points] : same) {
        const auto read = parse_coordinates(commas);
        const auto expected = parse_coordinates(points);
        ASSERT_TRUE(read.has_value() && expected.has_value()) << commas;
        EXPECT_EQ(read->latitude_deg, expected->latitude_deg) << commas;
        EXPECT_EQ(read->west_longitude_deg, expected->west_longitude_deg) << commas;
    }
    EXPECT_EQ(parse_coordinates("51,5N 0,12W")->west_longitude_deg, 0.12);
    // One number, never two; never minutes after a decimal comma.
    for (const char* text : {"-33,87", "51,5", "-0,12", "51,5N", "51,5 30 N 0 W", "51,5,5N 0W",
                             "1,2,3 4", "-33,87,151,21", "51,5N 0,1,2W"}) {
        EXPECT_FALSE(parse_coordinates(text).has_value()) << text;
    }
    // A word with a decimal comma is a target of its own.
    const struct {
        std::vector<std::string> words;
        std::vector<std::string> targets;
    } groups[] = {
        {{"51,5", "-0,12"}, {"51,5", "-0,12"}},
        {{"51,5N", "0,12W"}, {"51,5N", "0,12W"}},
        {{"47.6", "-0,12", "W1"}, {"47.6", "-0,12", "W1"}},
        {{"51,5 -0,12", "47.6", "-122.33"}, {"51,5 -0,12", "47.6 -122.33"}},
    };
    for (const auto& c : groups) {
        EXPECT_EQ(group_targets(c.words), c.targets) << c.words.front();
    }
}

TEST(TargetCoordinates, WordsThatBeginWithANumberJoinIntoOnePlace) {
    const struct {
        std::vector<std::string> words;
        std::vector<std::string> targets;
    } cases[] = {
        {{"47", "36", "N", "122", "20", "W", "W1"}, {"47 36 N 122 20 W", "W1"}},
        {{"47", "36", "30", "N", "122", "20", "15", "W"}, {"47 36 30 N 122 20 15 W"}},
        {{"47.6N", "122.33W", "CN87"}, {"47.6N 122.33W", "CN87"}},
        {{"47.6", "-122.33", "-33.87", "151.21"}, {"47.6 -122.33", "-33.87 151.21"}},
        {{"W1", "47.6N 122.33W", "JA1ABC"}, {"W1", "47.6N 122.33W", "JA1ABC"}},
        // Words that begin with a letter stand alone: a callsign is never split off coordinates.
        {{"N1", "W2"}, {"N1", "W2"}},
        {{"4U1ITU", "3N"}, {"4U1ITU", "3N"}},
        {{"47.6"}, {"47.6"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(group_targets(c.words), c.targets) << c.words.front();
    }
}

std::optional<CtyTable> shipped_cty() {
    const std::string text = testing_support::read_file(std::filesystem::path(TALVOREN_SOURCE_DIR) /
                                                        "data" / "sources" / "cty.dat");
    CtyError error{};
    return parse_cty(text, &error);
}

TEST(Targets, OnlyCallsignsAndLocatorsMayNeedTheCountryFile) {
    for (const char* text : {"JA1ABC", "w1aw/4", "FN31pr", "KG44WW", "JA"}) {
        EXPECT_TRUE(may_need_country_file(text)) << text;
    }
    for (const char* text : {"51.5N 0.12W", "-33.87,151.21", "47 36 N 122 20 W", "", "JA 1"}) {
        EXPECT_FALSE(may_need_country_file(text)) << text;
    }
}

TEST(Targets, ResolvesInTheProgramsOrderThenTheCountryFilesPosition) {
    const auto cty = shipped_cty();
    ASSERT_TRUE(cty.has_value());
    const std::vector<locations> table = {
        at(record("JA1", "Tokyo", "", "Japan"), 35.68, -139.77),  // 0
        at(record("JA", "", "", "Japan"), 36.4, -138.38),         // 1: after JA1 on purpose
        at(record("CN87", "Special", "", "Event"), 10.0,
           10.0),  // 2: a call that looks like a locator
        at(record("W1", "Boston", "MA", "USA"), 42.36, 71.06),       // 3
        at(record("W1AW", "Newington", "CT", "USA"), 41.71, 72.73),  // 4
    };
    const TargetSources sources{table.data(), static_cast<int>(table.size()), &*cty, true, true};
    const struct {
        const char* text;
        TargetKind kind;
        const char* callsign;  // of the record, or the typed call's for the country file
        const char* country;
    } cases[] = {
        {"JA", TargetKind::record, "JA", "Japan"},      // the exact callsign before JA1
        {"ja", TargetKind::record, "JA", "Japan"},      // in either case
        {"J", TargetKind::record, "JA1", "Japan"},      // the program's search: first that begins
        {"CN87", TargetKind::record, "CN87", "Event"},  // an exact callsign before a locator
        {"FN42", TargetKind::locator, "", ""},
        {"cn87ts", TargetKind::locator, "", ""},
        {"W1AW", TargetKind::record, "W1AW", "USA"},
        {"W1A", TargetKind::record, "W1AW", "USA"},      // begins a record's callsign
        {"JA1ABC", TargetKind::record, "JA1", "Japan"},  // the country file's prefix record
        {"K1ABC/P", TargetKind::record, "W1", "USA"},
        {"VK2ABC", TargetKind::country_file, "VK2ABC", "Australia"},  // no record: cty.dat's place
        {"47.6N 122.33W", TargetKind::coordinates, "", ""},
    };
    for (const auto& c : cases) {
        std::string reason;
        const auto s = resolve_target(c.text, sources, &reason);
        ASSERT_TRUE(s.has_value()) << c.text << ": " << reason;
        EXPECT_EQ(s->kind, c.kind) << c.text;
        EXPECT_EQ(s->callsign, c.callsign) << c.text;
        EXPECT_EQ(s->country, c.country) << c.text;
        EXPECT_EQ(s->text, c.text);
    }
    std::string reason;
    // A record's coordinates in whole minutes; the home station's as stored.
    const auto tokyo = resolve_target("JA1", sources, &reason);
    EXPECT_DOUBLE_EQ(tokyo->latitude_deg, 2141.0 / 60);
    EXPECT_DOUBLE_EQ(tokyo->west_longitude_deg, -8386.0 / 60);
    EXPECT_STREQ(tokyo->locator.data(), "PM95vq");
    const auto home = resolve_home("JA1", sources, &reason);
    EXPECT_DOUBLE_EQ(home->latitude_deg, 35.68);
    EXPECT_DOUBLE_EQ(home->west_longitude_deg, -139.77);
    const auto australia = resolve_target("VK2ABC", sources, &reason);
    // The entity's own position in cty.dat ("Australia: ... -23.70: -132.33: ...").
    EXPECT_DOUBLE_EQ(australia->latitude_deg, -23.70);
    EXPECT_DOUBLE_EQ(australia->west_longitude_deg, -132.33);
    for (const char* text : {"XYZ", "QQ9QQ", "W1AW/MM", "", "W1 W2"}) {
        EXPECT_FALSE(resolve_target(text, sources, &reason).has_value()) << text;
        EXPECT_FALSE(reason.empty()) << text;
    }
    const TargetSources without_cty{table.data(), static_cast<int>(table.size()), nullptr, true,
                                    false};
    EXPECT_FALSE(resolve_target("JA2ABC", without_cty, &reason).has_value());
    EXPECT_NE(reason.find("cty.dat"), std::string::npos);
}

// A call shaped like a locator is the call where a record has exactly that callsign or the
// country file lists it as a whole call; every other locator stays a locator.
TEST(Targets, ExactCallsBeforeTheLocatorTheyAreShapedLike) {
    const auto cty = shipped_cty();
    ASSERT_TRUE(cty.has_value());
    const std::vector<locations> table = {
        at(record("CN87", "Special", "", "Event"), 10.0, 10.0),
        at(record("FN42AB", "Somewhere", "", "Else"), 20.0, 20.0),
    };
    const TargetSources sources{table.data(), static_cast<int>(table.size()), &*cty, true, true};
    const struct {
        const char* text;
        TargetKind kind;
        const char* country;
        double latitude, west;  // degrees, North and West positive
    } cases[] = {
        // cty.dat: "=KG44WW" under Guantanamo Bay (20.00, 75.00); "=RP77GI(16)" under
        // Asiatic Russia (55.88, -84.08).
        {"KG44WW", TargetKind::country_file, "Guantanamo Bay", 20.0, 75.0},
        {"kg44ww", TargetKind::country_file, "Guantanamo Bay", 20.0, 75.0},
        {"RP77GI", TargetKind::country_file, "Asiatic Russia", 55.88, -84.08},
        {"CN87", TargetKind::record, "Event", 10.0, 10.0},
        // A record that begins with it, a prefix of cty.dat: still locators (the centres
        // by hand: FN42 is 40 + 2 + 0.5 N, 80 - 8 - 1 W).
        {"FN42", TargetKind::locator, "", 42.5, 71.0},
        {"KG44", TargetKind::locator, "", -25.5, -29.0},
        {"RP77GJ", TargetKind::locator, "", 67.0 + 23.75 / 60, -(174.0 + 32.5 / 60)},
    };
    for (const auto& c : cases) {
        for (const bool home : {false, true}) {
            std::string reason;
            const auto s = home ? resolve_home(c.text, sources, &reason)
                                : resolve_target(c.text, sources, &reason);
            ASSERT_TRUE(s.has_value()) << c.text << ": " << reason;
            EXPECT_EQ(s->kind, c.kind) << c.text;
            EXPECT_EQ(s->country, c.country) << c.text;
            EXPECT_NEAR(s->latitude_deg, c.latitude, 1e-9) << c.text;
            EXPECT_NEAR(s->west_longitude_deg, c.west, 1e-9) << c.text;
        }
    }
    // Without the country file the call's shape alone decides.
    const TargetSources without_cty{table.data(), static_cast<int>(table.size()), nullptr, true,
                                    false};
    std::string reason;
    EXPECT_EQ(resolve_target("KG44WW", without_cty, &reason)->kind, TargetKind::locator);
}

}  // namespace
