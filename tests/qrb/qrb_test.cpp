// talvoren-qrb's own parts: coordinates as hams write them, the words that make one target,
// what a target resolves to and in which order, the command line, and the numbers, which
// must be the results panel's own.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/cty.h"
#include "geo/getpixel_location.h"
#include "geo/locator.h"
#include "geo/minutes.h"
#include "qrb/options.h"
#include "qrb/paths.h"
#include "qrb/report.h"
#include "qrb/targets.h"
#include "support/records.h"
#include "support/temp_dir.h"
#include "ui/state.h"

namespace {

using testing_support::record;

locations at(locations r, double latitude, double west_longitude) {
    r.latitude = latitude;
    r.longitude = west_longitude;
    return r;
}

TEST(QrbCoordinates, ReadsLettersDegreesMinutesAndSignedDecimals) {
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

TEST(QrbCoordinates, RefusesWhatIsNotOnePlace) {
    for (const char* text :
         {"", "47.6", "47.6N", "47.6-122.33", "47.6 -122.33 5", "91 0", "0 180.5", "0x1A 0",
          "nan 0", "inf 0", "47 60 N 122 W", "47.5 30 N 122 W", "47 36 60 N 122 W",
          "47 36.5 30 N 122 W", "47 36 N", "W1", "CN87", "47.6,,122.33", "47 36 N 122 20 W 5"}) {
        EXPECT_FALSE(parse_coordinates(text).has_value()) << text;
    }
}

// A comma between the digits of a number written without a decimal point is its decimal
// comma; after a number with a decimal point a comma separates the two numbers.
TEST(QrbCoordinates, ReadsDecimalCommasOnlyInNumbersWithoutAPoint) {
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

TEST(QrbCoordinates, WordsThatBeginWithANumberJoinIntoOnePlace) {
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

// A record's short path is exactly what the map's own computation gives the panel: the
// record in whole minutes through getpixel_location, from the home station in degrees.
TEST(QrbPaths, ShortPathIsThePanelsBearingAndMilesBeforeRounding) {
    const locations homes[] = {at(record("K7ABC", "Seattle", "WA", "USA"), 47.6, 122.33),
                               at(record("VK2AB", "Sydney", "", "Australia"), -33.87, -151.21),
                               at(record("G0ABC", "London", "", "England"), 51.5, 0.12),
                               at(record("X", "", "", ""), 0.0, 0.0)};
    const locations targets[] = {
        at(record("W1", "Boston", "MA", "USA"), 42.36, 71.06),
        at(record("VK2", "Sydney", "", "Australia"), -33.875, -151.21),
        at(record("JA1", "Tokyo", "", "Japan"), 35.68, -139.77),
        at(record("G", "London", "", "England"), 51.5, 0.12),
        at(record("ZL1", "Auckland", "", "New Zealand"), -36.85, -174.76),
        at(record("KH6", "Honolulu", "HI", "USA"), 21.31, 157.86),
        at(record("X", "", "", ""), 0.0, 0.0),
    };
    for (const locations& h : homes) {
        for (const locations& t : targets) {
            const target_sources sources{&t, 1, nullptr, true, false};
            std::string reason;
            const auto target = resolve_target(t.callsign.data(), sources, reason);
            ASSERT_TRUE(target.has_value()) << reason;
            const paths p = paths_between(home_station_of(h), *target);
            qth = h;
            getpixel_location(degrees_to_minutes(t.latitude), east_minutes(t.longitude), 1);
            EXPECT_EQ(p.short_path.bearing_deg, bearing)
                << h.callsign.data() << " " << t.callsign.data();
            EXPECT_EQ(p.short_path.distance_mi, distance)
                << h.callsign.data() << " " << t.callsign.data();
            EXPECT_DOUBLE_EQ(p.long_path.distance_mi, 24857.28 - distance);
            EXPECT_DOUBLE_EQ(p.short_path.distance_km, distance * 1.609344);
        }
    }
}

TEST(QrbPaths, TheWorkedExampleAndTheLongWayRound) {
    // Seattle to London: 34.28 degrees and 4782.14 miles on the panel.
    const locations seattle = at(record("K7ABC", "Seattle", "WA", "USA"), 47.6, 122.33);
    const locations london = at(record("G", "London", "", "England"), 51.5, 0.12);
    const target_sources sources{&london, 1, nullptr, true, false};
    std::string reason;
    const paths p = paths_between(home_station_of(seattle), *resolve_target("G", sources, reason));
    EXPECT_NEAR(p.short_path.bearing_deg, 34.28, 0.005);
    EXPECT_NEAR(p.short_path.distance_mi, 4782.14, 0.005);
    EXPECT_NEAR(p.long_path.bearing_deg, 214.28, 0.005);
    EXPECT_NEAR(p.long_path.distance_mi, 24857.28 - 4782.14, 0.005);
    EXPECT_TRUE(p.short_path.has_bearing && p.long_path.has_bearing);
    EXPECT_EQ(text_line(*resolve_target("G", sources, reason), p, distance_unit::km),
              "G = G, London, England (IO91wm)  SP 34.3  LP 214.3  SP 7696 km 4782 mi  LP "
              "32308 km 20075 mi");
}

TEST(QrbPaths, NoBearingWhereEveryDirectionLeadsThere) {
    const struct {
        const char* home;
        const char* target;
        double sp_mi;
    } cases[] = {
        {"47.6N 122.33W", "47.6N 122.33W", 0.0},
        {"47.6N 122.33W", "47.6S 57.67E", 12428.64},
        {"90N 0E", "90S 0E", 12428.64},
        {"0 0", "0 180", 12428.64},
        {"CN87", "CN87", 0.0},
    };
    const target_sources none{nullptr, 0, nullptr, false, false};
    for (const auto& c : cases) {
        std::string reason;
        const paths p = paths_between(*resolve_home(c.home, none, reason),
                                      *resolve_target(c.target, none, reason));
        EXPECT_FALSE(p.short_path.has_bearing) << c.target;
        EXPECT_FALSE(p.long_path.has_bearing) << c.target;
        EXPECT_NEAR(p.short_path.distance_mi, c.sp_mi, 1e-6) << c.target;
        EXPECT_NEAR(p.long_path.distance_mi, 24857.28 - c.sp_mi, 1e-6) << c.target;
    }
    // A few metres off is a direction again.
    std::string reason;
    const paths near = paths_between(*resolve_home("47.6 -122.33", none, reason),
                                     *resolve_target("47.6001 -122.33", none, reason));
    EXPECT_TRUE(near.short_path.has_bearing);
    EXPECT_NEAR(near.short_path.bearing_deg, 0.0, 1e-3);
}

// Bearings to 0.1 degree, and in JSON to a millionth, that would round to 360 print as 0:
// the panel's 360 is due North, as a bearing of 0 is. PROJ's geod gives 0 from 60N 10E to
// 60N 170W (over the pole) and to the pole itself.
TEST(QrbReport, ABearingThatWouldPrintAs360PrintsAs0) {
    const struct {
        double sp_deg, lp_deg;
        const char* text;  // the bearings of the text line
        const char* json;  // and of the JSON object
    } cases[] = {
        {359.96, 179.96, "SP 0.0  LP 180.0", "\"bearing\":359.960000,"},
        {359.9999996, 179.9999996, "SP 0.0  LP 180.0", "\"bearing\":0.000000,"},
        {359.9999994, 179.9999994, "SP 0.0  LP 180.0", "\"bearing\":359.999999,"},
        {359.94, 179.94, "SP 359.9  LP 179.9", "\"bearing\":359.940000,"},
        {180.0, 360.0, "SP 180.0  LP 0.0", "\"bearing\":0.000000,"},
        {0.0, 180.0, "SP 0.0  LP 180.0", "\"bearing\":0.000000,"},
    };
    const target_sources none{nullptr, 0, nullptr, false, false};
    std::string reason;
    const station here = *resolve_target("60 10", none, reason);
    for (const auto& c : cases) {
        const paths p{path{true, c.sp_deg, 1.0, 1.609344}, path{true, c.lp_deg, 2.0, 3.2}};
        const std::string text = text_line(here, p, distance_unit::mi);
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        EXPECT_EQ(text.find("360.0"), std::string::npos) << text;
        const std::string json = json_line(here, here, p, distance_unit::mi);
        EXPECT_NE(json.find(c.json), std::string::npos) << json;
        EXPECT_EQ(json.find("360.0"), std::string::npos) << json;
    }
    for (const char* target : {"60 -170", "90N 0E"}) {
        const station home = *resolve_home("60 10", none, reason);
        const station there = *resolve_target(target, none, reason);
        const paths p = paths_between(home, there);
        // The computation keeps its 360; only the printed number is 0.
        EXPECT_NEAR(std::remainder(p.short_path.bearing_deg, 360.0), 0.0, 1e-6) << target;
        const std::string text = text_line(there, p, distance_unit::mi);
        EXPECT_NE(text.find("  SP 0.0  LP 180.0  "), std::string::npos) << text;
        const std::string json = json_line(home, there, p, distance_unit::mi);
        EXPECT_NE(json.find("\"short_path\":{\"bearing\":0.000000,"), std::string::npos) << json;
    }
}

// A record's bytes are code page 437, as the program's screens show them; a terminal gets
// them as UTF-8, and no control byte reaches it.
TEST(QrbReport, TextLinesShowRecordBytesAsThePcDoesAndNoControlBytes) {
    const locations table[] = {
        at(record("W1", "Z\x81rich\x1b[2J", "\x7f\x01",
                  "Espa\xa4"
                  "a\t\xf8"),
           47.37, -8.54),
        at(record("VK2", "\xb0\xdb\xff", "", "\x9c"), -33.87, -151.21),
    };
    const target_sources sources{table, 2, nullptr, true, false};
    const struct {
        const char* text;
        const char* shown;  // what the line begins with
    } cases[] = {
        {"W1", "W1 = W1, Z\u00FCrich?[2J, ??, Espa\u00F1a?\u00B0 (JN47"},
        {"VK2", "VK2 = VK2, \u2591\u2588 , \u00A3 (QF56"},
        {"47.6N\t122.33W", "47.6N?122.33W = 47.6000N 122.3300W (CN87"},
    };
    for (const auto& c : cases) {
        std::string reason;
        const auto target = resolve_target(c.text, sources, reason);
        ASSERT_TRUE(target.has_value()) << c.text << ": " << reason;
        const paths p{path{true, 1.0, 1.0, 1.0}, path{true, 181.0, 2.0, 2.0}};
        const std::string line = text_line(*target, p, distance_unit::mi);
        EXPECT_EQ(line.substr(0, std::string(c.shown).size()), c.shown) << line;
        for (const char ch : line) {
            const auto byte = static_cast<unsigned char>(ch);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << line;
        }
    }
}

std::optional<CtyTable> shipped_cty() {
    const std::string text = testing_support::read_file(std::filesystem::path(TALVOREN_SOURCE_DIR) /
                                                        "data" / "sources" / "cty.dat");
    CtyError error{};
    return parse_cty(text, error);
}

TEST(QrbTargets, ResolvesInTheProgramsOrderThenTheCountryFilesPosition) {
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
    const target_sources sources{table.data(), static_cast<int>(table.size()), &*cty, true, true};
    const struct {
        const char* text;
        target_kind kind;
        const char* callsign;  // of the record, or the typed call's for the country file
        const char* country;
    } cases[] = {
        {"JA", target_kind::record, "JA", "Japan"},      // the exact callsign before JA1
        {"ja", target_kind::record, "JA", "Japan"},      // in either case
        {"J", target_kind::record, "JA1", "Japan"},      // the program's search: first that begins
        {"CN87", target_kind::record, "CN87", "Event"},  // an exact callsign before a locator
        {"FN42", target_kind::locator, "", ""},
        {"cn87ts", target_kind::locator, "", ""},
        {"W1AW", target_kind::record, "W1AW", "USA"},
        {"W1A", target_kind::record, "W1AW", "USA"},      // begins a record's callsign
        {"JA1ABC", target_kind::record, "JA1", "Japan"},  // the country file's prefix record
        {"K1ABC/P", target_kind::record, "W1", "USA"},
        {"VK2ABC", target_kind::country_file, "VK2ABC", "Australia"},  // no record: cty.dat's place
        {"47.6N 122.33W", target_kind::coordinates, "", ""},
    };
    for (const auto& c : cases) {
        std::string reason;
        const auto s = resolve_target(c.text, sources, reason);
        ASSERT_TRUE(s.has_value()) << c.text << ": " << reason;
        EXPECT_EQ(s->kind, c.kind) << c.text;
        EXPECT_EQ(s->callsign, c.callsign) << c.text;
        EXPECT_EQ(s->country, c.country) << c.text;
        EXPECT_EQ(s->text, c.text);
    }
    std::string reason;
    // A record's coordinates in whole minutes; the home station's as stored.
    const auto tokyo = resolve_target("JA1", sources, reason);
    EXPECT_DOUBLE_EQ(tokyo->latitude_deg, 2141.0 / 60);
    EXPECT_DOUBLE_EQ(tokyo->west_longitude_deg, -8386.0 / 60);
    EXPECT_STREQ(tokyo->locator.data(), "PM95vq");
    const auto home = resolve_home("JA1", sources, reason);
    EXPECT_DOUBLE_EQ(home->latitude_deg, 35.68);
    EXPECT_DOUBLE_EQ(home->west_longitude_deg, -139.77);
    const auto australia = resolve_target("VK2ABC", sources, reason);
    // The entity's own position in cty.dat ("Australia: ... -23.70: -132.33: ...").
    EXPECT_DOUBLE_EQ(australia->latitude_deg, -23.70);
    EXPECT_DOUBLE_EQ(australia->west_longitude_deg, -132.33);
    for (const char* text : {"XYZ", "QQ9QQ", "W1AW/MM", "", "W1 W2"}) {
        EXPECT_FALSE(resolve_target(text, sources, reason).has_value()) << text;
        EXPECT_FALSE(reason.empty()) << text;
    }
    const target_sources without_cty{table.data(), static_cast<int>(table.size()), nullptr, true,
                                     false};
    EXPECT_FALSE(resolve_target("JA2ABC", without_cty, reason).has_value());
    EXPECT_NE(reason.find("cty.dat"), std::string::npos);
}

// A call shaped like a locator is the call where a record has exactly that callsign or the
// country file lists it as a whole call; every other locator stays a locator.
TEST(QrbTargets, ExactCallsBeforeTheLocatorTheyAreShapedLike) {
    const auto cty = shipped_cty();
    ASSERT_TRUE(cty.has_value());
    const std::vector<locations> table = {
        at(record("CN87", "Special", "", "Event"), 10.0, 10.0),
        at(record("FN42AB", "Somewhere", "", "Else"), 20.0, 20.0),
    };
    const target_sources sources{table.data(), static_cast<int>(table.size()), &*cty, true, true};
    const struct {
        const char* text;
        target_kind kind;
        const char* country;
        double latitude, west;  // degrees, North and West positive
    } cases[] = {
        // cty.dat: "=KG44WW" under Guantanamo Bay (20.00, 75.00); "=RP77GI(16)" under
        // Asiatic Russia (55.88, -84.08).
        {"KG44WW", target_kind::country_file, "Guantanamo Bay", 20.0, 75.0},
        {"kg44ww", target_kind::country_file, "Guantanamo Bay", 20.0, 75.0},
        {"RP77GI", target_kind::country_file, "Asiatic Russia", 55.88, -84.08},
        {"CN87", target_kind::record, "Event", 10.0, 10.0},
        // A record that begins with it, a prefix of cty.dat: still locators (the centres
        // by hand: FN42 is 40 + 2 + 0.5 N, 80 - 8 - 1 W).
        {"FN42", target_kind::locator, "", 42.5, 71.0},
        {"KG44", target_kind::locator, "", -25.5, -29.0},
        {"RP77GJ", target_kind::locator, "", 67.0 + 23.75 / 60, -(174.0 + 32.5 / 60)},
    };
    for (const auto& c : cases) {
        for (const bool home : {false, true}) {
            std::string reason;
            const auto s = home ? resolve_home(c.text, sources, reason)
                                : resolve_target(c.text, sources, reason);
            ASSERT_TRUE(s.has_value()) << c.text << ": " << reason;
            EXPECT_EQ(s->kind, c.kind) << c.text;
            EXPECT_EQ(s->country, c.country) << c.text;
            EXPECT_NEAR(s->latitude_deg, c.latitude, 1e-9) << c.text;
            EXPECT_NEAR(s->west_longitude_deg, c.west, 1e-9) << c.text;
        }
    }
    // Without the country file the call's shape alone decides.
    const target_sources without_cty{table.data(), static_cast<int>(table.size()), nullptr, true,
                                     false};
    std::string reason;
    EXPECT_EQ(resolve_target("KG44WW", without_cty, reason)->kind, target_kind::locator);
}

TEST(QrbLocator, NamesTheSubsquareOfAPlace) {
    const struct {
        double latitude, west;
        const char* locator;
    } cases[] = {
        {47.6, 122.33, "CN87uo"},  {51.5, 0.12, "IO91wm"},   {-33.87, -151.21, "QF56od"},
        {0.0, 0.0, "JJ00aa"},      {-90.0, 180.0, "AA00aa"}, {90.0, -180.0, "RR99xx"},
        {-0.001, 0.001, "II99xx"}, {47.5, 123.0, "CN87mm"},  {35.68333, -139.76667, "PM95vq"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(locator_of(c.latitude, c.west).data(), c.locator) << c.locator;
        // And the centre of that subsquare lies in it.
        const auto centre = locator_centre(c.locator);
        ASSERT_TRUE(centre.has_value());
        EXPECT_STREQ(locator_of(centre->latitude, centre->longitude).data(), c.locator);
    }
}

TEST(QrbOptions, ReadsTheCommandLine) {
    std::string error;
    auto o = parse_options({"--json", "-u", "km", "W1", "47.6", "-122.33"}, error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_TRUE(o->json);
    EXPECT_EQ(o->unit, distance_unit::km);
    EXPECT_EQ(o->targets, (std::vector<std::string>{"W1", "47.6 -122.33"}));
    o = parse_options({"--home", "47", "36", "N", "122", "20", "W", "JA1ABC"}, error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->home, "47 36 N 122 20 W");
    EXPECT_EQ(o->targets, std::vector<std::string>{"JA1ABC"});
    o = parse_options({"--home=CN87", "--unit=mi", "--", "--odd"}, error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->home, "CN87");
    EXPECT_EQ(o->unit, distance_unit::mi);
    EXPECT_EQ(o->targets, std::vector<std::string>{"--odd"});
    o = parse_options({"-ukm", "W1"}, error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->unit, distance_unit::km);
    EXPECT_EQ(parse_options({"W1"}, error)->turn, turn_path::none);
    EXPECT_EQ(parse_options({"--turn", "sp", "W1"}, error)->turn, turn_path::short_path);
    EXPECT_EQ(parse_options({"--turn=lp", "W1"}, error)->turn, turn_path::long_path);
    EXPECT_TRUE(parse_options({"--help"}, error)->help);
    EXPECT_TRUE(parse_options({"--version"}, error)->version);
    const std::vector<std::vector<std::string>> usage_errors = {
        {},         {"--json"},   {"-u", "ft", "W1"},     {"-u"},     {"--unit"},
        {"--home"}, {"-x", "W1"}, {"--turn", "xp", "W1"}, {"--turn"}, {"--jsonx", "W1"}};
    for (const auto& args : usage_errors) {
        error.clear();
        EXPECT_FALSE(parse_options(args, error).has_value()) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
