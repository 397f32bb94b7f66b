// Targets as talvoren-qrb and talvoren-map read them: coordinates as hams write them, the
// words that make one target, what a target resolves to and in which order, and the zones
// cty.dat gives a callsign.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/cty.h"
#include "db/cty_zones.h"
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

// What cty.dat tells of a callsign beside its bearing: the deciding entity's zones,
// continent and offset from UTC, with the overrides of the entry that decided.
struct ZonesCase {
    const char* call;
    const char* entity;
    const char* prefix;
    const char* continent;
    int cq_zone, itu_zone;
    int utc_offset_min;  // East positive
};

void expect_zones(const CtyTable& table, const ZonesCase& c) {
    const auto found = cty_find_call(table, c.call);
    ASSERT_TRUE(found.has_value()) << c.call;
    const CallZones z = call_zones(table, *found);
    EXPECT_EQ(z.entity, c.entity) << c.call;
    EXPECT_EQ(z.prefix, c.prefix) << c.call;
    EXPECT_STREQ(z.continent.data(), c.continent) << c.call;
    EXPECT_EQ(z.cq_zone, c.cq_zone) << c.call;
    EXPECT_EQ(z.itu_zone, c.itu_zone) << c.call;
    EXPECT_EQ(z.utc_offset_min, c.utc_offset_min) << c.call;
}

// Each row's source line of the shipped file beside it.
TEST(CtyZones, TheShippedFilesEntityLinesAndOverrides) {
    const auto cty = shipped_cty();
    ASSERT_TRUE(cty.has_value());
    const ZonesCase cases[] = {
        // "Japan: 25: 45: AS: 36.40: -138.38: -9.0: JA:"
        {"JA1ABC", "Japan", "JA", "AS", 25, 45, 9 * 60},
        // "India: 22: 41: AS: ... -5.5: VU:", "Nepal: 22: 42: AS: ... -5.75: 9N:"
        {"VU2ABC", "India", "VU", "AS", 22, 41, 5 * 60 + 30},
        {"9N1AA", "Nepal", "9N", "AS", 22, 42, 5 * 60 + 45},
        // "Iran: 21: 40: AS: ... -3.5: EP:"
        {"EP2ABC", "Iran", "EP", "AS", 21, 40, 3 * 60 + 30},
        // "Chatham Islands: 32: 60: OC: ... -12.75: ZL7:"
        {"ZL7ABC", "Chatham Islands", "ZL7", "OC", 32, 60, 12 * 60 + 45},
        // "United States of America: 05: 08: NA: ... 5.0: K:" and its "KA0(4)[7]"
        {"W1AW", "United States of America", "K", "NA", 5, 8, -5 * 60},
        {"KA0ABC", "United States of America", "K", "NA", 4, 7, -5 * 60},
        // "Canada: 05: 09: NA: ... 5.0: VE:": "VE2[4]", "VE3(4)[4]", "=VE2FK[9]"
        {"VE1ABC", "Canada", "VE", "NA", 5, 9, -5 * 60},
        {"VE2ABC", "Canada", "VE", "NA", 5, 4, -5 * 60},
        {"VE3ABC", "Canada", "VE", "NA", 4, 4, -5 * 60},
        {"VE2FK", "Canada", "VE", "NA", 5, 9, -5 * 60},
        // "Asiatic Russia: 17: 30: AS: ... -7.0: UA9:": "UA0(19)[33]", the longer
        // "UA0A(18)[32]", "=RP77GI(16)"
        {"UA9ABC", "Asiatic Russia", "UA9", "AS", 17, 30, 7 * 60},
        {"UA0GBC", "Asiatic Russia", "UA9", "AS", 19, 33, 7 * 60},
        {"UA0ABC", "Asiatic Russia", "UA9", "AS", 18, 32, 7 * 60},
        {"RP77GI", "Asiatic Russia", "UA9", "AS", 16, 30, 7 * 60},
        // "Yemen: 21: 39: AS: ... -3.0: 7O:": "=7O2A(37)[48]"
        {"7O2A", "Yemen", "7O", "AS", 37, 48, 3 * 60},
        // WAE-only entities name themselves, as a country-file target does:
        // "Sicily: 15: 28: EU: ... -1.0: *IT9:", "Shetland Islands: 14: 27: EU: ... 0.0: *GM/s:"
        // with its "=GM0AVR".
        {"IT9ABC", "Sicily", "IT9", "EU", 15, 28, 60},
        {"GM0AVR", "Shetland Islands", "GM/s", "EU", 14, 27, 0},
        {"GM0ABC", "Scotland", "GM", "EU", 14, 27, 0},
    };
    for (const ZonesCase& c : cases) {
        expect_zones(*cty, c);
    }
}

// The shipped file uses no {aa} or ~n~; files of the same format do ("big cty").
TEST(CtyZones, ContinentAndOffsetOverridesOfPrefixesAndWholeCalls) {
    CtyError error{};
    const auto cty = parse_cty(
        "Testland:                 05:  08:  NA:   37.60:    91.87:     5.0:  T1:\n"
        "    T1,T2{SA},T3~-9~,T4(7)[12]{OC}~3.5~,=T1ABC(40)[90]{AF}~-5.75~,=T1ABD~0~;\n",
        &error);
    ASSERT_TRUE(cty.has_value()) << error.line << ": " << error.what;
    const ZonesCase cases[] = {
        {"T1XYZ", "Testland", "T1", "NA", 5, 8, -5 * 60},
        {"T2XYZ", "Testland", "T1", "SA", 5, 8, -5 * 60},
        {"T3XYZ", "Testland", "T1", "NA", 5, 8, 9 * 60},
        {"T4XYZ", "Testland", "T1", "OC", 7, 12, -(3 * 60 + 30)},
        {"T1ABC", "Testland", "T1", "AF", 40, 90, 5 * 60 + 45},
        {"T1ABD", "Testland", "T1", "NA", 5, 8, 0},
    };
    for (const ZonesCase& c : cases) {
        expect_zones(*cty, c);
    }
}

// A callsign carries its zones whether a record or cty.dat's own place stands for it;
// places, and calls cty.dat does not place, carry none.
TEST(CtyZones, CallsignTargetsCarryThemPlacesDoNot) {
    const auto cty = shipped_cty();
    ASSERT_TRUE(cty.has_value());
    const locations table[] = {
        at(record("JA1", "Tokyo", "", "Japan"), 35.68, -139.77),
        at(record("W1", "Boston", "MA", "USA"), 42.36, 71.06),
        at(record("VE3XYZ", "Ottawa", "ON", "Canada"), 45.42, 75.70),
    };
    const TargetSources sources{table, 3, &*cty, true, true};
    const struct {
        const char* text;
        TargetKind kind;
        int cq_zone;  // 0: no zones
    } cases[] = {
        {"JA1ABC", TargetKind::record, 25},        // through cty.dat to the JA1 record
        {"VE3XYZ", TargetKind::record, 4},         // the record with exactly that call
        {"VE3", TargetKind::record, 0},            // begins a record's call; no callsign
        {"VK2ABC", TargetKind::country_file, 30},  // cty.dat's own place
        {"W1", TargetKind::record, 0},             // a prefix record, no station
        {"KG44WW", TargetKind::country_file, 8},   // a whole call, not the square
        {"FN42", TargetKind::locator, 0},
        {"47.6N 122.33W", TargetKind::coordinates, 0},
    };
    for (const auto& c : cases) {
        std::string reason;
        const auto s = resolve_target(c.text, sources, &reason);
        ASSERT_TRUE(s.has_value()) << c.text << ": " << reason;
        EXPECT_EQ(s->kind, c.kind) << c.text;
        EXPECT_EQ(s->zones.has_value(), c.cq_zone != 0) << c.text;
        if (s->zones) {
            EXPECT_EQ(s->zones->cq_zone, c.cq_zone) << c.text;
        }
    }
    // Without the country file a record found by its call has none.
    const TargetSources without_cty{table, 3, nullptr, true, false};
    std::string reason;
    EXPECT_FALSE(resolve_target("VE3XYZ", without_cty, &reason)->zones.has_value());
}

}  // namespace
