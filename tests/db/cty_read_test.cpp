// Reading cty.dat, beyond its format: numbers read as the C library reads them, every form of
// override, calls in lower case of every length wherever they lie in the bytes, and whole
// calls found alike however many were looked up before.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "db/cty.h"

namespace {

std::string entity_line(const std::string& latitude) {
    return "Testland:  05:  08:  NA:  " + latitude + ":  91.87:  5.0:  K:\n";
}

// The reference is strtod itself, as the reader once called it.
const char* const kNumbers[] = {
    "37.60",
    "-12.43",
    "+5",
    "5.",
    ".5",
    "-0",
    "0.1",
    "-.3",
    "89.999999999999",
    "000000000000037",
    "-90",
    "90",
    "1.2.3",
    "+-1",
    ".",
    "-",
    "1-2",
    "90.5",
    "-90.0000000001",
    "1.00000000000001",
    "45e1",
    "0x1A",
    "nan",
    "",
};

TEST(CtyNumbers, AreTheValuesStrtodGivesOrRefused) {
    for (const std::string text : kNumbers) {
        CtyError error{};
        const auto table = parse_cty(entity_line(text) + "    K;\n", &error);
        char* end = nullptr;
        const double expected = std::strtod(text.c_str(), &end);
        const bool whole = !text.empty() && end == text.c_str() + text.size() &&
                           text.size() <= 15 &&
                           text.find_first_not_of("+-.0123456789") == std::string::npos;
        if (whole && expected >= -90 && expected <= 90) {
            ASSERT_TRUE(table) << text << ": " << error.what;
            const double read = table->entities[0].latitude;
            EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text;
        } else {
            EXPECT_FALSE(table) << text;
            EXPECT_EQ(error.line, 1) << text;
            EXPECT_EQ(error.what, "latitude, longitude or time offset not a number in range")
                << text;
        }
    }
}

struct Override {
    const char* alias;
    int cq_zone;  // -1: the file is refused with reason
    int itu_zone;
    const char* continent;
    const char* reason;
};

const Override kOverrides[] = {
    {"K(4)[7]", 4, 7, "", ""},
    {"K[7](4)", 4, 7, "", ""},
    {"=K1XX(40)[90]", 40, 90, "", ""},
    {"K(04)", 4, 0, "", ""},
    {"K( 4 )[ 7]", 4, 7, "", ""},
    {"K(4)[7]\t", 4, 7, "", ""},
    {"K(4){EU}[7]", 4, 7, "EU", ""},
    {"K(3)(4)", 4, 0, "", ""},
    {"K(4)<40.5/-3.25>~-1.5~", 4, 0, "", ""},
    {"K(41)", -1, 0, "", "an override out of range"},
    {"K(0)", -1, 0, "", "an override out of range"},
    {"K[91]", -1, 0, "", "an override out of range"},
    {"K(4)[x]", -1, 0, "", "an override out of range"},
    {"K(123)", -1, 0, "", "an override out of range"},
    {"K(4", -1, 0, "", "an override not closed"},
    {"K(4)x", -1, 0, "", "an override not closed"},
    {"K(4) [7]", -1, 0, "", "an override not closed"},
    {"K (4)", -1, 0, "", "a prefix empty, too long or with odd characters"},
    {"=(4)", -1, 0, "", "a prefix empty, too long or with odd characters"},
};

TEST(CtyOverrides, AreReadInEveryFormTheFileMayWrite) {
    for (const Override& o : kOverrides) {
        CtyError error{};
        const auto table =
            parse_cty(entity_line("37.60") + "    W,\n    " + o.alias + ";\n", &error);
        if (o.cq_zone < 0) {
            EXPECT_FALSE(table) << o.alias;
            EXPECT_EQ(error.line, 3) << o.alias;
            EXPECT_EQ(error.what, o.reason) << o.alias;
            continue;
        }
        ASSERT_TRUE(table) << o.alias << ": " << error.what;
        ASSERT_EQ(table->prefixes.size(), 2u) << o.alias;
        const CtyPrefix p = table->prefixes[1];
        EXPECT_EQ(p.cq_zone, o.cq_zone) << o.alias;
        EXPECT_EQ(p.itu_zone, o.itu_zone) << o.alias;
        EXPECT_STREQ(p.continent.data(), o.continent) << o.alias;
        EXPECT_EQ(table->prefixes[0].cq_zone, 0) << o.alias;  // W has none of them
    }
}

// "k", "kx", ... of n characters: letters and digits in lower case.
std::string lower_call(std::size_t n) {
    std::string call;
    for (std::size_t k = 0; k < n; ++k) {
        call += k % 3 == 2 ? static_cast<char>('0' + k % 10) : static_cast<char>('a' + k % 26);
    }
    return call;
}

TEST(CtyCase, CallsOfEveryLengthAreReadInUpperCaseWhereverTheyLie) {
    // After one to eight blanks, so that each length starts at every place in a word of
    // eight bytes; the last alias ends the file without a line end.
    for (std::size_t indent = 1; indent <= 8; ++indent) {
        std::string text = entity_line("37.60");
        for (std::size_t n = 1; n < kCtyPrefixBytes; ++n) {
            text += std::string(indent, ' ') + (n % 2 == 0 ? "=" : "") + lower_call(n) + ",\n";
        }
        // Of a length that leaves one to eight bytes of it past the last whole word.
        const std::string last = lower_call(20 + indent) + "/p";
        text += "    " + last + ";";
        CtyError error{};
        const auto table = parse_cty(text, &error);
        ASSERT_TRUE(table) << error.line << ": " << error.what;
        ASSERT_EQ(table->prefixes.size(), kCtyPrefixBytes) << indent;
        const auto upper_case = [](std::string call) {
            for (char& c : call) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            return call;
        };
        EXPECT_EQ(table->prefixes.text(kCtyPrefixBytes - 1), upper_case(last)) << indent;
        for (std::size_t n = 1; n < kCtyPrefixBytes; ++n) {
            const std::string upper = upper_case(lower_call(n));
            EXPECT_EQ(table->prefixes.text(n - 1), upper) << indent << " " << n;
            EXPECT_EQ(cty_first_entry(*table, upper, n % 2 == 0, false),
                      static_cast<std::int32_t>(n - 1))
                << indent << " " << n;
        }
    }
    // One character more than a call text may have.
    CtyError error{};
    EXPECT_FALSE(
        parse_cty(entity_line("37.60") + "  " + lower_call(kCtyPrefixBytes) + ";\n", &error));
    EXPECT_EQ(error.line, 2);
    EXPECT_EQ(error.what, "a prefix empty, too long or with odd characters");
}

TEST(CtyWholeCalls, AreFoundAlikeBeforeAndAfterTheyAreIndexed) {
    // The same calls in a WAE-only entity first, then in a DXCC one; one listed twice.
    CtyError error{};
    const auto table = parse_cty(
        "Island Only:  15:  28:  EU:  37.50:  -14.00:  -1.0:  *K9I:\n"
        "    K9I,=K9IA,=K9IB,=K9IB;\n" +
            entity_line("37.60") +
            "    K,=K9IA,=K9IC,=K1ABC,=K1ABC/P,=K2ABC,=K3ABC,=K4ABC,=K5ABC,=K6ABC;\n",
        &error);
    ASSERT_TRUE(table) << error.what;
    struct Wanted {
        const char* text;
        std::int32_t any;
        std::int32_t dxcc;
    };
    const std::vector<Wanted> wanted = {
        {"K9IA", 1, 5},  {"K9IB", 2, -1},   {"K9IC", 6, 6},    {"K1ABC", 7, 7}, {"K1ABC/P", 8, 8},
        {"K2ABC", 9, 9}, {"K6ABC", 13, 13}, {"K7ABC", -1, -1}, {"K9I", -1, -1}, {"K", -1, -1},
    };
    // Three rounds of twenty lookups: the first ones before the index is made, the later
    // ones through it.
    for (int round = 0; round < 3; ++round) {
        for (const Wanted& w : wanted) {
            EXPECT_EQ(cty_first_entry(*table, w.text, true, false), w.any) << round << w.text;
            EXPECT_EQ(cty_first_entry(*table, w.text, true, true), w.dxcc) << round << w.text;
        }
    }
    EXPECT_FALSE(table->exact_slots.empty());
    // Prefixes are not whole calls, nor whole calls prefixes.
    EXPECT_EQ(cty_first_entry(*table, "K9I", false, false), 0);
    EXPECT_EQ(cty_first_entry(*table, "K9IA", false, false), -1);
}

}  // namespace
