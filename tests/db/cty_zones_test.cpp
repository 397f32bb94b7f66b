// What cty.dat tells of a callsign beside its bearing: the deciding entity's zones,
// continent and offset from UTC, with the overrides of the entry that decided.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "db/cty.h"
#include "db/cty_zones.h"
#include "db/targets.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace {

using testing_support::at;
using testing_support::record;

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

std::optional<CtyTable> shipped_cty() {
    const std::string text = testing_support::read_file(std::filesystem::path(TALVOREN_SOURCE_DIR) /
                                                        "data" / "sources" / "cty.dat");
    CtyError error{};
    return parse_cty(text, &error);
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
