// The rebuilt map, bit for bit as it has always been drawn: the whole surface after startgrf,
// compass and drawmap, and every projected outline point, for home stations over the whole
// globe (a grid with both poles and the antimeridian, homes whose antipode lies on a coast
// point, the Adriatic rule's edges) and for outlines swept at nearly every step. The
// expected fingerprints were written by map_golden_write before the renderer was sped up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "map/map_golden.h"
#include "support/temp_dir.h"

namespace {

const std::filesystem::path kSource = TALVOREN_SOURCE_DIR;

std::vector<std::string> golden_lines() {
    std::ifstream in(kSource / "tests/data/map_golden.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            lines.push_back(line);
        }
    }
    return lines;
}

// The cases are shared out over this many tests, which CTest runs side by side.
constexpr int kShares = 12;

class MapGolden : public testing::TestWithParam<int> {};

TEST(MapGoldenFile, ListsEveryCase) {
    EXPECT_EQ(golden_lines().size(), map_golden::cases().size());
    EXPECT_GE(map_golden::cases().size(), 300U);
}

TEST_P(MapGolden, SameAsBefore) {
    const std::vector<std::string> expected = golden_lines();
    const std::vector<map_golden::Home> cases = map_golden::cases();
    ASSERT_EQ(expected.size(), cases.size());
    const testing_support::TempDir dir;
    for (std::size_t i = static_cast<std::size_t>(GetParam()); i < cases.size(); i += kShares) {
        const std::uint64_t now = map_golden::fingerprint(cases[i], kSource / "data/worldmap.dat");
        EXPECT_EQ(map_golden::golden_line(cases[i], now), expected[i]) << "case " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Shares, MapGolden, testing::Range(0, kShares));

}  // namespace
