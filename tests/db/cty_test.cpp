// The country file: its format read from small crafted files and from the shipped one, and
// the entity real callsigns resolve to in every portable form.
#include "db/cty.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace {

std::string primary_of(const CtyTable& t, std::int16_t entity) {
    return entity < 0 ? "-" : t.entities[static_cast<std::size_t>(entity)].primary.data();
}

// Two entities in the shape of the published file: continuation lines with and without a
// trailing comma, Windows line ends, lower-case aliases, every override.
constexpr const char* kCrafted =
    "Testland:                 05:  08:  NA:   37.60:    91.87:     5.0:  K:\r\n"
    "    K,w,=K1XX(3)[6],\r\n"
    "    KA9<40.5/-3.25>{EU}~-1.5~\r\n"
    "    =W1AW/P;\r\n"
    "Island Only:              15:  28:  EU:   37.50:   -14.00:    -1.0:  *K9I:\r\n"
    "    K9I,W;\r\n";

TEST(CtyFormat, ReadsEveryFieldAndOverrideOfACraftedFile) {
    CtyError error{};
    const auto t = parse_cty(kCrafted, error);
    ASSERT_TRUE(t) << error.line << ": " << error.what;
    ASSERT_EQ(t->entities.size(), 2u);
    const CtyEntity& e = t->entities[0];
    EXPECT_STREQ(e.name.data(), "Testland");
    EXPECT_EQ(e.cq_zone, 5);
    EXPECT_EQ(e.itu_zone, 8);
    EXPECT_STREQ(e.continent.data(), "NA");
    EXPECT_DOUBLE_EQ(e.latitude, 37.60);
    EXPECT_DOUBLE_EQ(e.longitude, 91.87);
    EXPECT_DOUBLE_EQ(e.gmt_offset_h, 5.0);
    EXPECT_STREQ(e.primary.data(), "K");
    EXPECT_FALSE(e.wae_only);
    EXPECT_TRUE(t->entities[1].wae_only);
    EXPECT_STREQ(t->entities[1].primary.data(), "K9I");

    ASSERT_EQ(t->prefixes.size(), 7u);
    const CtyPrefix& k1xx = t->prefixes[2];
    EXPECT_STREQ(k1xx.text.data(), "K1XX");
    EXPECT_TRUE(k1xx.exact);
    EXPECT_EQ(k1xx.cq_zone, 3);
    EXPECT_EQ(k1xx.itu_zone, 6);
    EXPECT_FALSE(k1xx.has_position);
    const CtyPrefix& ka9 = t->prefixes[3];
    EXPECT_STREQ(ka9.text.data(), "KA9");
    EXPECT_FALSE(ka9.exact);
    EXPECT_EQ(ka9.cq_zone, 0);
    EXPECT_TRUE(ka9.has_position);
    EXPECT_DOUBLE_EQ(ka9.latitude, 40.5);
    EXPECT_DOUBLE_EQ(ka9.longitude, -3.25);
    EXPECT_STREQ(ka9.continent.data(), "EU");
    EXPECT_TRUE(ka9.has_gmt_offset);
    EXPECT_DOUBLE_EQ(ka9.gmt_offset_h, -1.5);
    EXPECT_STREQ(t->prefixes[1].text.data(), "W");  // typed in lower case
    EXPECT_STREQ(t->prefixes[4].text.data(), "W1AW/P");
    EXPECT_TRUE(t->prefixes[4].exact);
    EXPECT_EQ(t->prefixes[5].entity, 1);
}

TEST(CtyFormat, ATextListedTwiceCountsForTheFirstEntityAndDxccSkipsWaeOnlyOnes) {
    CtyError error{};
    const auto t = parse_cty(
        std::string(kCrafted) + "Later:  14:  27:  EU:  52.77:  1.47:  0.0:  G:\n  G,K9I,W;\n",
        error);
    ASSERT_TRUE(t) << error.what;
    // W: Testland first; K9I: the WAE-only island, and for DXCC the later G.
    EXPECT_EQ(primary_of(*t, cty_prefix_entity(*t, "W9ABC", false)), "K");
    EXPECT_EQ(primary_of(*t, cty_prefix_entity(*t, "K9IAB", false)), "K9I");
    EXPECT_EQ(primary_of(*t, cty_prefix_entity(*t, "K9IAB", true)), "G");
    EXPECT_EQ(primary_of(*t, cty_prefix_entity(*t, "ZZ1A", false)), "-");
}

struct Damaged {
    const char* name;
    std::string text;
    int line;
};

const std::string kHeader = "Testland:  05:  08:  NA:  37.60:  91.87:  5.0:  K:\n";

const Damaged kDamaged[] = {
    {"empty", "", 0},
    {"blank_lines_only", "\n  \n", 2},
    {"list_not_ended", kHeader + "    K,W,\n", 2},
    {"cut_after_header", kHeader, 1},
    {"seven_fields", "Testland:  05:  08:  NA:  37.60:  91.87:  K:\n    K;\n", 1},
    {"nine_fields", "Testland:  05:  08:  NA:  37.60:  91.87:  5.0:  K:  X:\n    K;\n", 1},
    {"cq_zone_0", "Testland:  00:  08:  NA:  37.60:  91.87:  5.0:  K:\n    K;\n", 1},
    {"itu_zone_91", "Testland:  05:  91:  NA:  37.60:  91.87:  5.0:  K:\n    K;\n", 1},
    {"unknown_continent", "Testland:  05:  08:  XX:  37.60:  91.87:  5.0:  K:\n    K;\n", 1},
    {"latitude_91", "Testland:  05:  08:  NA:  91.00:  91.87:  5.0:  K:\n    K;\n", 1},
    {"longitude_hex", "Testland:  05:  08:  NA:  37.60:  0x5A:  5.0:  K:\n    K;\n", 1},
    {"empty_name", ":  05:  08:  NA:  37.60:  91.87:  5.0:  K:\n    K;\n", 1},
    {"empty_primary", "Testland:  05:  08:  NA:  37.60:  91.87:  5.0:  :\n    K;\n", 1},
    {"odd_prefix_character", kHeader + "    K,W#;\n", 2},
    {"cq_override_unclosed", kHeader + "    K,\n    W(5;\n", 3},
    {"itu_override_not_a_number", kHeader + "    K[x];\n", 2},
    {"position_override_half", kHeader + "    K<40.5>;\n", 2},
    {"continent_override_unknown", kHeader + "    K{ZZ};\n", 2},
    {"text_after_semicolon", kHeader + "    K; W\n", 2},
    {"header_inside_list", kHeader + "    K,\n" + kHeader + "    W;\n", 3},
    {"nul_byte", kHeader + std::string("    K\0;\n", 8), 1},
};

class CtyDamaged : public ::testing::TestWithParam<Damaged> {};

TEST_P(CtyDamaged, IsRefusedWithTheLineItStoppedAt) {
    CtyError error{};
    EXPECT_FALSE(parse_cty(GetParam().text, error));
    EXPECT_EQ(error.line, GetParam().line);
    EXPECT_FALSE(error.what.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, CtyDamaged, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CtyShape, OnlyCompleteCallsignsAndSlashFormsCount) {
    for (const char* text : {"W1AW", "k1abcd", "2E0ABC", "3DA0RS", "T30AB", "JA1ABC", "KL7/W1AW",
                             "w1aw/p", "VP2E/K1ABC/P", "W1AW/4", "4U1ITU", "1A0KM"}) {
        EXPECT_TRUE(callsign_shaped(text)) << text;
    }
    for (const char* text :
         {"", "XYZ", "ZZ9", "W1", "W1A", "K", "JA1ABCDE", "12345", "W1AW/", "/W1AW", "W1AW//P",
          "A/W1AW/B/C", "W1-AW", "KL7/KH6", "ABCD1XY", "W 1AW"}) {
        EXPECT_FALSE(callsign_shaped(text)) << text;
    }
}

// The shipped country file, read once for the table of callsigns.
class ShippedCty : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::string text = testing_support::read_file(
            std::filesystem::path(TALVOREN_SOURCE_DIR) / "data" / "sources" / "cty.dat");
        CtyError error{};
        table = parse_cty(text, error);
        ASSERT_TRUE(table) << error.line << ": " << error.what;
    }
    static void TearDownTestSuite() { table.reset(); }
    static inline std::optional<CtyTable> table;
};

TEST_F(ShippedCty, ReadsEveryEntityOfTheFile) {
    // 346 header lines, 6 of them marked '*'; 27,445 aliases and calls.
    EXPECT_EQ(table->entities.size(), 346u);
    int wae = 0;
    for (const CtyEntity& e : table->entities) {
        wae += e.wae_only ? 1 : 0;
    }
    EXPECT_EQ(wae, 6);
    EXPECT_EQ(table->prefixes.size(), 27445u);
}

struct Resolved {
    const char* typed;
    const char* entity;  // primary prefix of the deciding entity, as cty.dat writes it
    const char* dxcc;
    const char* location;
    char area_digit;
};

// Expected entities read off the shipped cty.dat (version 20230502) by hand.
const Resolved kResolved[] = {
    {"JA1ABC", "JA", "JA", "JA1ABC", '1'},
    {"7J1ABC", "JA", "JA", "7J1ABC", '1'},
    {"ja1abc", "JA", "JA", "JA1ABC", '1'},
    {"KL7/W1AW", "KL", "KL", "KL7", '7'},
    {"W1AW/KL7", "KL", "KL", "KL7", '7'},
    {"VP2E/K1ABC", "VP2E", "VP2E", "VP2E", '2'},
    {"K1ABC/VP2E", "VP2E", "VP2E", "VP2E", '2'},
    {"dl1abc/p", "DL", "DL", "DL1ABC", '1'},
    {"DL1ABC/M", "DL", "DL", "DL1ABC", '1'},
    {"DL1ABC/QRP", "DL", "DL", "DL1ABC", '1'},
    {"EA8/DL1ABC/P", "EA8", "EA8", "EA8", '8'},
    {"DL/W1AW", "DL", "DL", "DL", '\0'},
    {"W1AW/4", "K", "K", "W4AW", '4'},
    {"K1ABC/0", "K", "K", "K0ABC", '0'},
    {"UA1ABC/9", "UA9", "UA9", "UA9ABC", '9'},
    {"UA9ABC", "UA9", "UA9", "UA9ABC", '9'},
    {"RA0ABC", "UA9", "UA9", "RA0ABC", '0'},
    {"UA3ABC", "UA", "UA", "UA3ABC", '3'},
    {"UA2ABC", "UA2", "UA2", "UA2ABC", '2'},
    {"VE3ABC", "VE", "VE", "VE3ABC", '3'},
    {"VA3ABC", "VE", "VE", "VA3ABC", '3'},
    {"VO1ABC", "VE", "VE", "VO1ABC", '1'},
    {"KH6ABC", "KH6", "KH6", "KH6ABC", '6'},
    {"KH6/W1AW", "KH6", "KH6", "KH6", '6'},
    {"AA4XX", "K", "K", "AA4XX", '4'},
    {"N7ABC", "K", "K", "N7ABC", '7'},
    {"G4ABC", "G", "G", "G4ABC", '4'},
    {"M0ABC", "G", "G", "M0ABC", '0'},
    {"2E0ABC", "G", "G", "2E0ABC", '0'},
    {"VK2ABC", "VK", "VK", "VK2ABC", '2'},
    {"ZL1ABC", "ZL", "ZL", "ZL1ABC", '1'},
    {"PY2ABC", "PY", "PY", "PY2ABC", '2'},
    {"LU1ABC", "LU", "LU", "LU1ABC", '1'},
    {"ZS6ABC", "ZS", "ZS", "ZS6ABC", '6'},
    {"BY1ABC", "BY", "BY", "BY1ABC", '1'},
    {"VU2ABC", "VU", "VU", "VU2ABC", '2'},
    {"9M2ABC", "9M2", "9M2", "9M2ABC", '2'},
    {"9M6ABC", "9M6", "9M6", "9M6ABC", '6'},
    {"4X1ABC", "4X", "4X", "4X1ABC", '1'},
    {"HL1ABC", "HL", "HL", "HL1ABC", '1'},
    // WAE-only entities lie in a DXCC one.
    {"IT9ABC", "IT9", "I", "IT9ABC", '9'},
    {"TA1ABC", "TA1", "TA", "TA1ABC", '1'},
    {"IG9ABC", "IG9", "I", "IG9ABC", '9'},
    // Exact calls: before any prefix, also under a portable suffix or as a slash form.
    {"GM3ZET", "GM/s", "GM", "GM3ZET", '3'},
    {"4U1VIC", "4U1V", "OE", "4U1VIC", '1'},
    {"3D2CR", "3D2/c", "3D2/c", "3D2CR", '2'},
    {"3D2AG/P", "3D2/r", "3D2/r", "3D2AG/P", '2'},
    {"N2NL/MM", "K", "K", "N2NL/MM", '2'},
    {"JW0BEA/P", "JW/b", "JW", "JW0BEA", '0'},
    // At sea or in the air: no entity.
    {"W1AW/MM", "-", "-", "", '\0'},
    {"DL1ABC/AM", "-", "-", "", '\0'},
    // Not a callsign, or no prefix fits.
    {"W1", "-", "-", "", '\0'},
    {"ZZ9", "-", "-", "", '\0'},
    {"XYZ", "-", "-", "", '\0'},
    {"W1AW/4/5", "-", "-", "", '\0'},
};

class CallsResolve : public ShippedCty, public ::testing::WithParamInterface<Resolved> {};

TEST_P(CallsResolve, ToTheEntityLoggersGive) {
    const Resolved& c = GetParam();
    const auto call = cty_find_call(*table, c.typed);
    if (std::string(c.entity) == "-") {
        EXPECT_FALSE(call) << c.typed;
        return;
    }
    ASSERT_TRUE(call) << c.typed;
    EXPECT_EQ(primary_of(*table, call->entity), c.entity) << c.typed;
    EXPECT_EQ(primary_of(*table, call->dxcc), c.dxcc) << c.typed;
    EXPECT_EQ(call->location, c.location) << c.typed;
    EXPECT_EQ(call->area_digit, c.area_digit) << c.typed;
    EXPECT_EQ(table->prefixes[static_cast<std::size_t>(call->entry)].entity, call->entity);
}

INSTANTIATE_TEST_SUITE_P(Calls, CallsResolve, ::testing::ValuesIn(kResolved));

// Usage that cty.dat does not spell out, as loggers apply it.
const Resolved kUsage[] = {
    // A US call's /n: call district n of the 48 states, never the territory of that digit.
    {"KH6ABC/2", "K", "K", "W2ABC", '2'},
    {"KP4AB/1", "K", "K", "W1AB", '1'},
    {"KL7XYZ/4", "K", "K", "W4XYZ", '4'},
    {"KH0AB/7", "K", "K", "W7AB", '7'},
    {"AH6AB/3", "K", "K", "W3AB", '3'},
    {"AA4XX/5", "K", "K", "AA5XX", '5'},
    {"JA1ABC/4", "JA", "JA", "JA4ABC", '4'},
    // KG4 is Guantanamo Bay's with a two-letter suffix only.
    {"KG4ABC", "K", "K", "KG4ABC", '4'},
    {"KG4A", "K", "K", "KG4A", '4'},
    {"KG4ABCD", "K", "K", "KG4ABCD", '4'},
    {"KG4AB", "KG4", "KG4", "KG4AB", '4'},
    {"KG4AB/P", "KG4", "KG4", "KG4AB", '4'},
    {"KG4/W1AW", "KG4", "KG4", "KG4", '4'},
    {"KG4ABC/2", "K", "K", "KG2ABC", '2'},
    // An exact call takes the area of the part that is its entity's (=VE2/W5GED(2)[4]).
    {"VE2/W5GED", "VE", "VE", "VE2/W5GED", '2'},
    {"W5GED/VE2", "VE", "VE", "W5GED/VE2", '2'},
    {"DL5MC/BY1PK", "BY", "BY", "DL5MC/BY1PK", '1'},
    // Operating suffixes, like /P.
    {"DL1ABC/LH", "DL", "DL", "DL1ABC", '1'},
    {"DL1ABC/A", "DL", "DL", "DL1ABC", '1'},
    {"DL1ABC/B", "DL", "DL", "DL1ABC", '1'},
    {"DL1ABC/QRPP", "DL", "DL", "DL1ABC", '1'},
    {"EA8/DL1ABC/LH", "EA8", "EA8", "EA8", '8'},
};

INSTANTIATE_TEST_SUITE_P(Usage, CallsResolve, ::testing::ValuesIn(kUsage));

TEST_F(ShippedCty, TheDecidingEntryCarriesItsOverrides) {
    // =N2NL/MM(7): a US station counted in CQ zone 7.
    const auto call = cty_find_call(*table, "N2NL/MM");
    ASSERT_TRUE(call);
    const CtyPrefix& p = table->prefixes[static_cast<std::size_t>(call->entry)];
    EXPECT_TRUE(p.exact);
    EXPECT_STREQ(p.text.data(), "N2NL/MM");
    EXPECT_EQ(p.cq_zone, 7);
}

}  // namespace
