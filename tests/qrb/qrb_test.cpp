// talvoren-qrb's own parts: the command line, and the numbers, which must be the results
// panel's own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "db/paths.h"
#include "db/targets.h"
#include "geo/getpixel_location.h"
#include "geo/locator.h"
#include "geo/minutes.h"
#include "qrb/follow_mode.h"
#include "qrb/options.h"
#include "qrb/report.h"
#include "support/records.h"
#include "ui/state.h"

namespace {

using testing_support::at;
using testing_support::record;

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
            const TargetSources sources{&t, 1, nullptr, true, false};
            std::string reason;
            const auto target = resolve_target(t.callsign.data(), sources, &reason);
            ASSERT_TRUE(target.has_value()) << reason;
            const Paths p = paths_between(home_station_of(h), *target);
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
    const TargetSources sources{&london, 1, nullptr, true, false};
    std::string reason;
    const Paths p = paths_between(home_station_of(seattle), *resolve_target("G", sources, &reason));
    EXPECT_NEAR(p.short_path.bearing_deg, 34.28, 0.005);
    EXPECT_NEAR(p.short_path.distance_mi, 4782.14, 0.005);
    EXPECT_NEAR(p.long_path.bearing_deg, 214.28, 0.005);
    EXPECT_NEAR(p.long_path.distance_mi, 24857.28 - 4782.14, 0.005);
    EXPECT_TRUE(p.short_path.has_bearing && p.long_path.has_bearing);
    EXPECT_EQ(text_line(*resolve_target("G", sources, &reason), p, DistanceUnit::km),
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
    const TargetSources none{nullptr, 0, nullptr, false, false};
    for (const auto& c : cases) {
        std::string reason;
        const Paths p = paths_between(*resolve_home(c.home, none, &reason),
                                      *resolve_target(c.target, none, &reason));
        EXPECT_FALSE(p.short_path.has_bearing) << c.target;
        EXPECT_FALSE(p.long_path.has_bearing) << c.target;
        EXPECT_NEAR(p.short_path.distance_mi, c.sp_mi, 1e-6) << c.target;
        EXPECT_NEAR(p.long_path.distance_mi, 24857.28 - c.sp_mi, 1e-6) << c.target;
    }
    // A few metres off is a direction again.
    std::string reason;
    const Paths near = paths_between(*resolve_home("47.6 -122.33", none, &reason),
                                     *resolve_target("47.6001 -122.33", none, &reason));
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
    const TargetSources none{nullptr, 0, nullptr, false, false};
    std::string reason;
    const Station here = *resolve_target("60 10", none, &reason);
    for (const auto& c : cases) {
        const Paths p{Path{true, c.sp_deg, 1.0, 1.609344}, Path{true, c.lp_deg, 2.0, 3.2}};
        const std::string text = text_line(here, p, DistanceUnit::mi);
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        EXPECT_EQ(text.find("360.0"), std::string::npos) << text;
        const std::string json = json_line(here, here, p, DistanceUnit::mi);
        EXPECT_NE(json.find(c.json), std::string::npos) << json;
        EXPECT_EQ(json.find("360.0"), std::string::npos) << json;
    }
    for (const char* target : {"60 -170", "90N 0E"}) {
        const Station home = *resolve_home("60 10", none, &reason);
        const Station there = *resolve_target(target, none, &reason);
        const Paths p = paths_between(home, there);
        // The computation keeps its 360; only the printed number is 0.
        EXPECT_NEAR(std::remainder(p.short_path.bearing_deg, 360.0), 0.0, 1e-6) << target;
        const std::string text = text_line(there, p, DistanceUnit::mi);
        EXPECT_NE(text.find("  SP 0.0  LP 180.0  "), std::string::npos) << text;
        const std::string json = json_line(home, there, p, DistanceUnit::mi);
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
    const TargetSources sources{table, 2, nullptr, true, false};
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
        const auto target = resolve_target(c.text, sources, &reason);
        ASSERT_TRUE(target.has_value()) << c.text << ": " << reason;
        const Paths p{Path{true, 1.0, 1.0, 1.0}, Path{true, 181.0, 2.0, 2.0}};
        const std::string line = text_line(*target, p, DistanceUnit::mi);
        EXPECT_EQ(line.substr(0, std::string(c.shown).size()), c.shown) << line;
        for (const char ch : line) {
            const auto byte = static_cast<unsigned char>(ch);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << line;
        }
    }
}

// The home object names the user's folder and the release of the cty.dat read, null when
// none was read.
TEST(QrbReport, TheHomeObjectNamesTheFolderAndTheCountryFilesRelease) {
    const TargetSources none{nullptr, 0, nullptr, false, false};
    std::string reason;
    const Station home = *resolve_home("CN87", none, &reason);
    const Station there = *resolve_target("PM95", none, &reason);
    const Paths p = paths_between(home, there);
    const std::string read = json_line(home, there, p, DistanceUnit::mi,
                                       HomeFiles{"/home/k7abc/TALVOREN", "2023-05-02"});
    EXPECT_NE(read.find("\"longitude\":-123.00000000,\"folder\":\"/home/k7abc/TALVOREN\","
                        "\"cty_version\":\"2023-05-02\"},\"target\":{"),
              std::string::npos)
        << read;
    const std::string unread =
        json_line(home, there, p, DistanceUnit::mi, HomeFiles{"/tmp/a \"b\"", std::nullopt});
    EXPECT_NE(unread.find("\"folder\":\"/tmp/a \\\"b\\\"\",\"cty_version\":null},"),
              std::string::npos)
        << unread;
    // The target's object is as it was.
    EXPECT_EQ(unread.find("cty_version"), unread.rfind("cty_version"));
}

// --zones's words and the JSON keys from a station's zones, told at 1700000000 (date -u -d
// @1700000000: 2023-11-14 22:13 UTC), the local time that moved by the offset.
TEST(QrbReport, ZonesOffsetsAndLocalTimes) {
    const TargetSources none{nullptr, 0, nullptr, false, false};
    std::string reason;
    const Station home = *resolve_home("CN87", none, &reason);
    Station there = *resolve_target("PM95", none, &reason);
    const Paths p = paths_between(home, there);
    constexpr std::time_t kNow = 1700000000;
    // Without zones: nothing to add, and nulls at the target's end only.
    EXPECT_EQ(zones_text(there, kNow), "");
    const std::string plain = json_line(home, there, p, DistanceUnit::mi, {}, kNow);
    EXPECT_NE(plain.find(",\"entity\":null,\"continent\":null,\"cq_zone\":null,"
                         "\"itu_zone\":null,\"utc_offset\":null,\"local_time\":null},\"unit\":"),
              std::string::npos)
        << plain;
    EXPECT_EQ(plain.find("entity"), plain.rfind("entity"));
    const struct {
        int offset_min;
        const char* text;  // the words --zones adds
        const char* json;  // utc_offset and local_time
    } cases[] = {
        {540, "  JA AS CQ 25 ITU 45 UTC+9 07:13", "\"utc_offset\":9,\"local_time\":\"07:13\""},
        {330, "  JA AS CQ 25 ITU 45 UTC+5:30 03:43", "\"utc_offset\":5.5,\"local_time\":\"03:43\""},
        {345, "  JA AS CQ 25 ITU 45 UTC+5:45 03:58",
         "\"utc_offset\":5.75,\"local_time\":\"03:58\""},
        {765, "  JA AS CQ 25 ITU 45 UTC+12:45 10:58",
         "\"utc_offset\":12.75,\"local_time\":\"10:58\""},
        {-210, "  JA AS CQ 25 ITU 45 UTC-3:30 18:43",
         "\"utc_offset\":-3.5,\"local_time\":\"18:43\""},
        {-300, "  JA AS CQ 25 ITU 45 UTC-5 17:13", "\"utc_offset\":-5,\"local_time\":\"17:13\""},
        {0, "  JA AS CQ 25 ITU 45 UTC+0 22:13", "\"utc_offset\":0,\"local_time\":\"22:13\""},
    };
    for (const auto& c : cases) {
        there.zones = CallZones{"Japan \"J\"", "JA", {'A', 'S', '\0'}, 25, 45, c.offset_min};
        EXPECT_EQ(zones_text(there, kNow), c.text);
        const std::string json = json_line(home, there, p, DistanceUnit::mi, {}, kNow);
        const std::string tail = std::string(
                                     ",\"entity\":\"Japan \\\"J\\\"\",\"continent\":\"AS\","
                                     "\"cq_zone\":25,\"itu_zone\":45,") +
                                 c.json + "},\"unit\":";
        EXPECT_NE(json.find(tail), std::string::npos) << json;
        // Added after the target's last key of before; the home object has none.
        EXPECT_NE(json.find("\"longitude\":139.00000000,\"entity\":"), std::string::npos) << json;
        EXPECT_EQ(json.find("entity"), json.rfind("entity"));
        // No time given: no local time.
        EXPECT_NE(json_line(home, there, p, DistanceUnit::mi).find("\"local_time\":null}"),
                  std::string::npos);
    }
}

// A followed call gets the words --zones adds at the line's own time; its grid, a place,
// none.
TEST(QrbReport, FollowedCallsTellTheirZonesAtTheLinesTime) {
    const locations table[] = {at(record("JA1", "Tokyo", "", "Japan"), 35.68, -139.77)};
    CtyError error{};
    const auto cty = parse_cty(
        "Japan:                    25:  45:  AS:   36.40:  -138.38:    -9.0:  JA:\n"
        "    JA;\n",
        &error);
    ASSERT_TRUE(cty.has_value());
    const TargetSources sources{table, 1, &*cty, true, true};
    std::string reason;
    const Station home = *resolve_home("CN87", sources, &reason);
    const DataFiles files{};
    const struct {
        const char* grid;
        bool zones;
        const char* end;  // of the line
    } cases[] = {
        {"", true, " km  JA AS CQ 25 ITU 45 UTC+9 07:13"},
        {"", false, " km"},
        {"PM95", true, " km"},
    };
    for (const auto& c : cases) {
        const FollowContext context{&home, &sources, &files, {}, DistanceUnit::mi, false, c.zones};
        follow::FeedEvent event{follow::FeedEventKind::settled, {"WSJT-X"}, {}, true, {}};
        std::snprintf(event.station.call.data(), event.station.call.size(), "JA1ABC");
        std::snprintf(event.station.grid.data(), event.station.grid.size(), "%s", c.grid);
        Paths paths{};
        const auto line = station_line(event, follow::FeedKind::wsjtx, "WSJT-X", 1700000000,
                                       context, &paths, &reason);
        ASSERT_TRUE(line.has_value()) << reason;
        EXPECT_TRUE(line->ends_with(c.end)) << *line;
    }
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
    auto o = parse_options({"--json", "-u", "km", "W1", "47.6", "-122.33"}, &error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_TRUE(o->json);
    EXPECT_EQ(o->unit, DistanceUnit::km);
    EXPECT_EQ(o->targets, (std::vector<std::string>{"W1", "47.6 -122.33"}));
    o = parse_options({"--home", "47", "36", "N", "122", "20", "W", "JA1ABC"}, &error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->home, "47 36 N 122 20 W");
    EXPECT_EQ(o->targets, std::vector<std::string>{"JA1ABC"});
    o = parse_options({"--home=CN87", "--unit=mi", "--", "--odd"}, &error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->home, "CN87");
    EXPECT_EQ(o->unit, DistanceUnit::mi);
    EXPECT_EQ(o->targets, std::vector<std::string>{"--odd"});
    o = parse_options({"-ukm", "W1"}, &error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->unit, DistanceUnit::km);
    EXPECT_EQ(parse_options({"W1"}, &error)->turn, TurnPath::none);
    EXPECT_EQ(parse_options({"--turn", "sp", "W1"}, &error)->turn, TurnPath::short_path);
    EXPECT_EQ(parse_options({"--turn=lp", "W1"}, &error)->turn, TurnPath::long_path);
    EXPECT_TRUE(parse_options({"--help"}, &error)->help);
    EXPECT_TRUE(parse_options({"--version"}, &error)->version);
    EXPECT_FALSE(parse_options({"W1"}, &error)->verbose);
    EXPECT_TRUE(parse_options({"--verbose", "W1"}, &error)->verbose);
    EXPECT_FALSE(parse_options({"W1"}, &error)->zones);
    EXPECT_TRUE(parse_options({"--zones", "W1"}, &error)->zones);
    o = parse_options({"--follow", "cluster:dxc.example.org:7300", "--band", "20m", "--band=70CM",
                       "--call=DL1ABC", "--settle", "0.5", "--silence=.25", "--turn", "lp"},
                      &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->follow, "cluster:dxc.example.org:7300");
    EXPECT_EQ(o->bands, (std::vector<std::string>{"20m", "70CM"}));
    EXPECT_EQ(o->call, "DL1ABC");
    EXPECT_EQ(o->settle_s, 0.5);
    EXPECT_EQ(o->silence_s, 0.25);
    EXPECT_EQ(o->turn, TurnPath::long_path);
    EXPECT_TRUE(o->targets.empty());
    o = parse_options({"--follow=wsjtx", "--json"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->follow, "wsjtx");
    EXPECT_FALSE(o->settle_s || o->silence_s || o->call);
    const std::vector<std::vector<std::string>> usage_errors = {
        {},
        {"--json"},
        {"-u", "ft", "W1"},
        {"-u"},
        {"--unit"},
        {"--home"},
        {"-x", "W1"},
        {"--turn", "xp", "W1"},
        {"--turn"},
        {"--jsonx", "W1"},
        // Following takes no target, and its options go with it alone.
        {"--follow"},
        {"--follow", "wsjtx", "W1"},
        {"--settle", "1", "W1"},
        {"--band", "20m", "W1"},
        {"--call", "N0CALL", "W1"},
        {"--follow", "wsjtx", "--band", "21m"},
        {"--follow", "wsjtx", "--band", "20"},
        {"--follow", "wsjtx", "--settle", "-1"},
        {"--follow", "wsjtx", "--silence", "1.5s"},
        {"--follow", "wsjtx", "--settle", "nan"},
        {"--follow", "wsjtx", "--settle"}};
    for (const auto& args : usage_errors) {
        error.clear();
        EXPECT_FALSE(parse_options(args, &error).has_value()) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
