// The release date a country file carries as the exact call =VERyyyymmdd, from small crafted
// files and the shipped one.
#include "db/cty_version.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "support/temp_dir.h"

namespace {

// An entity in the shape of the published file, its aliases given.
std::string file_with(const std::string& aliases) {
    return "Canada:                   05:  09:  NA:   44.35:    78.75:     5.0:  VE:\n"
           "    CF,CG,VE," +
           aliases + "\n    VY9;\n";
}

struct Case {
    const char* what;
    std::string text;
    std::optional<int> version;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class CtyVersion : public ::testing::TestWithParam<Case> {};

TEST_P(CtyVersion, IsTheFirstExactCallOfVerAndADate) {
    const Case& c = GetParam();
    EXPECT_EQ(cty_version(c.text), c.version) << c.what;
}

const Case kCases[] = {
    {"present", file_with("=VE2EM/M,=VER20230502,"), 20230502},
    {"absent", file_with("=VE2EM/M,"), std::nullopt},
    {"two version lines: the first counts", file_with("=VER20230502,\n    =VER20240115,"),
     20230502},
    {"the first at the start of a line", file_with("\n    =VER20211231,=VER20230502,"), 20211231},
    {"=VERSION alone", file_with("=VERSION,"), std::nullopt},
    {"=VERSION before the date", file_with("=VERSION,=VER20230502,"), 20230502},
    {"month 13", file_with("=VER20231302,"), std::nullopt},
    {"30 February", file_with("=VER20240230,"), std::nullopt},
    {"29 February of a leap year", file_with("=VER20240229,"), 20240229},
    {"29 February of another year", file_with("=VER20230229,"), std::nullopt},
    {"day 0", file_with("=VER20230500,"), std::nullopt},
    {"year 0", file_with("=VER00000502,"), std::nullopt},
    {"seven digits", file_with("=VER2023052,"), std::nullopt},
    {"nine digits", file_with("=VER202305021,"), std::nullopt},
    {"letters among the digits", file_with("=VER2023O502,"), std::nullopt},
    {"a malformed one before a valid one", file_with("=VER20231340,=VER20230502,"), 20230502},
    {"a future date", file_with("=VER20991231,"), 20991231},
    {"with an override", file_with("=VER20230502(5)[9],"), 20230502},
    {"last of the entity", file_with("CK,=VER20230502;"), 20230502},
    {"part of another call", file_with("=XVER20230502,VE=VER20240101,"), std::nullopt},
    {"nothing after it", "=VER20230502", 20230502},
    {"empty", "", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Files, CtyVersion, ::testing::ValuesIn(kCases));

TEST(CtyVersion, OfTheShippedFileIsItsRelease) {
    // PEERS: the shipped Big CTY is the release of 2 May 2023.
    const std::string text = testing_support::read_file(std::filesystem::path(TALVOREN_SOURCE_DIR) /
                                                        "data" / "sources" / "cty.dat");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(cty_version(text), 20230502);
}

TEST(CtyVersion, IsWrittenAsADate) {
    EXPECT_EQ(cty_version_text(20230502), "2023-05-02");
    EXPECT_EQ(cty_version_text(991231), "0099-12-31");
}

}  // namespace
