// The shipped world map, drawn for home stations around the globe, against the land it was
// made from: every pixel of the map disc is taken back to the earth and looked up in the
// Natural Earth land rings, so a fill that runs into a continent, a sea left brown or a
// coast in the wrong place shows as pixels of the wrong colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "geo/getpixel_location.h"
#include "map/map_screen.h"
#include "platform/colors.h"
#include "platform/headless/png_writer.h"
#include "platform/model/graphics_surface.h"
#include "platform/screen.h"
#include "support/land_rings.h"
#include "support/temp_dir.h"
#include "ui/state.h"

namespace {

using platform::graphics_screen;
using testing_support::earth_position;
using testing_support::land;
using testing_support::LatLon;

constexpr int kSea = platform::kBlue;
constexpr int kOutline = platform::kCyan;
constexpr int kLand = platform::kBrown;
constexpr int kCentre = 239;
constexpr int kComparedRadius = 199;  // inside the rim circle

// Where a pixel of the map lies on the earth. The pixel stands for its middle, as the map
// truncates positions to pixels.
LatLon pixel_position(int px, int py, LatLon home) {
    return earth_position(px + 0.5 - kCentre, py + 0.5 - kCentre, 200.0, home);
}

// ---- the land rings themselves, before any map is judged by them ----

TEST(LandRings, KnownPlacesAreLandOrSea) {
    const struct {
        const char* place;
        LatLon where;
        bool land;
    } cases[] = {
        {"Paris", {48.85, 2.35}, true},
        {"central Australia", {-25.0, 134.0}, true},
        {"Greenland ice cap", {72.0, -40.0}, true},
        {"Chukotka, west of the 180th meridian", {66.0, -175.0}, true},
        {"Siberia, east of it", {67.0, 178.0}, true},
        {"Antarctica at the 180th meridian", {-85.0, 179.9}, true},
        {"Antarctica beside it", {-85.0, -179.9}, true},
        {"Antarctica near the pole", {-89.9, 40.0}, true},
        {"Vanua Levu, Fiji", {-16.6, 179.5}, true},
        {"mid-Atlantic", {0.0, -30.0}, false},
        {"Caspian Sea", {42.0, 50.5}, false},
        {"Ross Sea", {-75.0, -175.0}, false},
        {"Arctic Ocean near the pole", {88.0, 0.0}, false},
        {"central Pacific, on the 180th meridian", {0.0, 180.0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(land().is_land(c.where), c.land) << c.place;
    }
}

// ---- the drawn map ----

struct Station {
    const char* name;
    double latitude;   // degrees, North positive
    double longitude;  // degrees, West positive, as the home station holds it
};

constexpr Station kStations[] = {
    {"seattle", 47.6, 122.33},       {"london", 51.5, 0.12},    {"sydney", -33.87, -151.21},
    {"south_pacific", -30.0, 170.0}, {"north_pole", 90.0, 0.0}, {"null_island", 0.0, 0.0},
};

// The sea fill seeds of the map, minutes of arc, North and East positive; the last, in the
// Adriatic, is not filled for home stations between 20 and 40 degrees South and more than
// 160 degrees West.
struct Seed {
    const char* sea;
    std::int16_t latitude, longitude;
};
constexpr Seed kSeeds[] = {
    {"North Atlantic", 1200, -2400},
    {"Hudson Bay", 3600, -5100},
    {"Caspian Sea, south", 2280, 3117},
    {"Caspian Sea, middle", 2550, 3020},
    {"Black Sea", 2620, 1860},
    {"Persian Gulf", 1620, 3064},
    {"Red Sea", 960, 2445},
    {"Ionian Sea", 2100, 1100},
    {"western Mediterranean", 2330, 360},
    {"Baltic Sea", 3360, 1080},
    {"Sea of Japan", 2400, 8100},
    {"Gulf of Mexico", 1440, -5520},
    {"Adriatic Sea", 2500, 1060},
};

bool adriatic_filled(const Station& s) {
    return !(s.latitude < -20.0 && s.latitude > -40.0 && s.longitude > 160.0);
}

TEST(LandRings, NoSeaSeedLiesOnLand) {
    for (const Seed& seed : kSeeds) {
        EXPECT_FALSE(land().is_land({seed.latitude / 60.0, seed.longitude / 60.0})) << seed.sea;
    }
}

enum class Verdict : std::uint8_t { not_compared, agrees, brown_sea, blue_land, other_color };

struct Tally {
    long compared = 0;
    long agreeing = 0;
    double percent() const { return compared == 0 ? 0.0 : 100.0 * agreeing / compared; }
};

// A connected patch of pixels with the same wrong colour.
struct Patch {
    Verdict kind = Verdict::brown_sea;
    long pixels = 0;
    int x = 0, y = 0;        // one pixel of it
    double innermost = 0.0;  // its pixel nearest the centre, distance in pixels
};

class DrawnMap : public testing::TestWithParam<Station> {
  protected:
    static constexpr int kWidth = platform::kGraphicsWidth;
    static constexpr int kHeight = platform::kGraphicsHeight;

    void SetUp() override {
        const Station& s = GetParam();
        testing_support::TempDir dir;
        std::filesystem::copy_file(std::filesystem::path(TALVOREN_SOURCE_DIR) / "data/worldmap.dat",
                                   dir.path() / "worldmap.dat");
        qth.latitude = s.latitude;
        qth.longitude = s.longitude;
        startgrf();
        compass();
        drawmap();
        judge({s.latitude, -s.longitude});
        find_patches();
    }

    static bool in_disc(int px, int py) {
        const int dx = px - kCentre, dy = py - kCentre;
        return dx * dx + dy * dy < kComparedRadius * kComparedRadius;
    }

    static bool beside_outline(int px, int py) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (graphics_screen().get_pixel(px + dx, py + dy) == kOutline) {
                    return true;
                }
            }
        }
        return false;
    }

    // Every pixel inside the rim but the outlines is compared with the land rings. Pixels
    // touching an outline are tallied apart as well: the outline is drawn from whole
    // minutes and truncated to pixels, so right at the coast either colour is fair.
    void judge(LatLon home) {
        const platform::GraphicsSurface& screen = graphics_screen();
        for (int py = kCentre - kComparedRadius; py <= kCentre + kComparedRadius; ++py) {
            for (int px = kCentre - kComparedRadius; px <= kCentre + kComparedRadius; ++px) {
                const int shown = screen.get_pixel(px, py);
                if (!in_disc(px, py) || shown == kOutline) {
                    continue;
                }
                const bool land_here = land().is_land(pixel_position(px, py, home));
                Verdict v = Verdict::agrees;
                if (shown != kLand && shown != kSea) {
                    v = Verdict::other_color;
                } else if (shown != (land_here ? kLand : kSea)) {
                    v = land_here ? Verdict::blue_land : Verdict::brown_sea;
                }
                verdicts_[py * kWidth + px] = v;
                ++all_.compared;
                all_.agreeing += v == Verdict::agrees;
                if (!beside_outline(px, py)) {
                    ++off_coast_.compared;
                    off_coast_.agreeing += v == Verdict::agrees;
                }
            }
        }
    }

    Verdict verdict(int px, int py) const {
        if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) {
            return Verdict::not_compared;
        }
        return verdicts_[py * kWidth + px];
    }

    // The patches of wrong pixels, 8-connected, each of one kind; patch_of_ gives each
    // wrong pixel the index of its patch.
    void find_patches() {
        for (int py = 0; py < kHeight; ++py) {
            for (int px = 0; px < kWidth; ++px) {
                const Verdict kind = verdict(px, py);
                if (patch_of_[py * kWidth + px] >= 0 ||
                    (kind != Verdict::brown_sea && kind != Verdict::blue_land)) {
                    continue;
                }
                const int index = static_cast<int>(patches_.size());
                Patch patch{kind, 0, px, py, kComparedRadius};
                std::vector<std::pair<int, int>> todo{{px, py}};
                patch_of_[py * kWidth + px] = index;
                while (!todo.empty()) {
                    const auto [cx, cy] = todo.back();
                    todo.pop_back();
                    ++patch.pixels;
                    patch.innermost =
                        std::min(patch.innermost, std::hypot(cx - kCentre, cy - kCentre));
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int nx = cx + dx, ny = cy + dy;
                            if (verdict(nx, ny) == kind && patch_of_[ny * kWidth + nx] < 0) {
                                patch_of_[ny * kWidth + nx] = index;
                                todo.emplace_back(nx, ny);
                            }
                        }
                    }
                }
                patches_.push_back(patch);
            }
        }
    }

    // The largest patch of sea drawn as land that reaches the 3 x 3 pixels round (px, py).
    long brown_sea_around(int px, int py) const {
        long largest = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = px + dx, ny = py + dy;
                if (verdict(nx, ny) == Verdict::brown_sea) {
                    largest = std::max(largest, patches_[patch_of_[ny * kWidth + nx]].pixels);
                }
            }
        }
        return largest;
    }

    std::vector<Verdict> verdicts_ = std::vector<Verdict>(kWidth * kHeight);
    std::vector<int> patch_of_ = std::vector<int>(kWidth * kHeight, -1);
    std::vector<Patch> patches_;
    Tally all_, off_coast_;
};

TEST_P(DrawnMap, LandAndSeaAgreeWithTheLandRings) {
    const Station& s = GetParam();
    const platform::GraphicsSurface& screen = graphics_screen();
    std::filesystem::create_directories(TALVOREN_TEST_OUTPUT_DIR);
    const std::string stem = std::string(TALVOREN_TEST_OUTPUT_DIR) + "/map_" + s.name;
    ASSERT_TRUE(write_png(screen, stem + ".png"));

    // The disagreements on a copy of the map: white where it shows sea on land, black where
    // it shows land in the sea, yellow for any other colour inside the rim.
    platform::GraphicsSurface marked = screen;
    long other = 0;
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            switch (verdict(px, py)) {
                case Verdict::blue_land:
                    marked.put_pixel(px, py, 15);
                    break;
                case Verdict::brown_sea:
                    marked.put_pixel(px, py, 0);
                    break;
                case Verdict::other_color:
                    marked.put_pixel(px, py, 14);
                    ++other;
                    break;
                default:
                    break;
            }
        }
    }
    ASSERT_TRUE(write_png(marked, stem + "_differences.png"));
    std::printf("%-14s %.2f %% of %ld pixels agree, %.2f %% of the %ld not beside an outline\n",
                s.name, all_.percent(), all_.compared, off_coast_.percent(), off_coast_.compared);

    EXPECT_GE(off_coast_.percent(), 97.0);
    EXPECT_GE(all_.percent(), 97.0);
    EXPECT_EQ(other, 0) << "pixels inside the rim that are neither land, sea nor outline";
}

// A fill that runs into a continent, or a sea that no fill reaches, shows as one large patch
// of the wrong colour; the coasts leave only thin seams. Toward the rim the map squeezes
// distance from home into few pixels, so narrow seas there (the Alboran Sea seen from the
// South Pacific, the bays of the Antarctic ice shelves seen from the North Pole) close up at
// the map's scale; a patch lying wholly in that band may be larger.
TEST_P(DrawnMap, NoLargePatchOfTheWrongColour) {
    constexpr double kRimBand = 180.0;
    constexpr long kMaxPatch = 40;
    constexpr long kMaxPatchInRimBand = 100;
    const LatLon home{GetParam().latitude, -GetParam().longitude};
    for (const Patch& p : patches_) {
        const long limit = p.innermost >= kRimBand ? kMaxPatchInRimBand : kMaxPatch;
        const LatLon where = pixel_position(p.x, p.y, home);
        EXPECT_LE(p.pixels, limit)
            << (p.kind == Verdict::brown_sea ? "sea drawn as land" : "land drawn as sea")
            << " at pixel (" << p.x << ", " << p.y << "), " << where.lat << " N " << where.lon
            << " E";
    }
}

// A seed that lands on an outline fills nothing, and one that lands in a pocket cut off
// from the rest of its sea fills only that; either way its sea stays brown. In seas a pixel
// or two wide (the Adriatic seen from London, the Persian Gulf from the Gulf of Guinea) the
// outlines nearly touch and leave pockets of a few pixels that no seed reaches, which is
// fair; a whole sea is more.
TEST_P(DrawnMap, EverySeaSeedFillsItsSea) {
    constexpr long kMaxPocket = 10;
    for (const Seed& seed : kSeeds) {
        if (&seed == &kSeeds[12] && !adriatic_filled(GetParam())) {
            continue;
        }
        getpixel_location(seed.latitude, seed.longitude, 0);
        const int seed_x = x, seed_y = y;
        EXPECT_NE(graphics_screen().get_pixel(seed_x, seed_y), kLand)
            << seed.sea << " at pixel (" << seed_x << ", " << seed_y << ") was not filled";
        EXPECT_LE(brown_sea_around(seed_x, seed_y), kMaxPocket)
            << seed.sea << " left brown beside pixel (" << seed_x << ", " << seed_y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Stations, DrawnMap, testing::ValuesIn(kStations),
                         [](const testing::TestParamInfo<Station>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
