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
#include <string>
#include <vector>

#include "geo/getpixel_location.h"
#include "map/map_screen.h"
#include "platform/graphics_surface.h"
#include "platform/screen.h"
#include "support/temp_dir.h"
#include "ui/state.h"

namespace {

using platform::graphics_screen;

constexpr int kSea = 1;
constexpr int kOutline = 3;
constexpr int kLand = 6;
constexpr int kCentre = 239;
constexpr int kComparedRadius = 199;  // inside the rim circle

constexpr double kDegree = std::numbers::pi / 180.0;

// Longitude brought into -180 to 180 degrees.
double wrap(double degrees) {
    return degrees - 360.0 * std::floor((degrees + 180.0) / 360.0);
}

struct LatLon {
    double lat = 0;  // degrees, North positive
    double lon = 0;  // degrees, East positive
};

// The land as published, from tests/data/land_rings.dat (written by make_worldmap.py): a
// little-endian uint32 ring count, then per ring a uint32 point count and the points, each
// int32 latitude and int32 longitude in millionths of a degree, North and East positive;
// every ring ends on its first point. Some rings cross the 180th meridian and Antarctica's
// coast goes round the South Pole, so a point is tested on the sphere: the edges that cross
// its meridian south of it are counted (even-odd), each edge taking the short way in
// longitude. A small ring round the pole itself leaves the pole outside the land.
class LandRings {
  public:
    static std::optional<LandRings> load(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                               std::istreambuf_iterator<char>());
        std::size_t pos = 0;
        const auto take = [&](std::uint32_t& value) {
            if (bytes.size() - pos < 4) {
                return false;
            }
            value = static_cast<std::uint32_t>(bytes[pos]) | bytes[pos + 1] << 8 |
                    bytes[pos + 2] << 16 | static_cast<std::uint32_t>(bytes[pos + 3]) << 24;
            pos += 4;
            return true;
        };
        const auto signed_degrees = [](std::uint32_t raw) {
            return static_cast<std::int32_t>(raw) / 1e6;
        };
        LandRings land;
        std::uint32_t rings = 0;
        if (!take(rings)) {
            return std::nullopt;
        }
        for (std::uint32_t r = 0; r < rings; ++r) {
            std::uint32_t count = 0;
            if (!take(count) || count > (bytes.size() - pos) / 8) {
                return std::nullopt;
            }
            LatLon previous;
            for (std::uint32_t k = 0; k < count; ++k) {
                std::uint32_t lat = 0, lon = 0;
                take(lat);
                take(lon);
                const LatLon point{signed_degrees(lat), signed_degrees(lon)};
                if (k > 0) {
                    land.add_edge(previous, point);
                }
                previous = point;
            }
        }
        land.rings_ = rings;
        return pos == bytes.size() ? std::optional<LandRings>(std::move(land)) : std::nullopt;
    }

    std::uint32_t rings() const { return rings_; }

    bool is_land(LatLon p) const {
        const double lon = wrap(p.lon);
        int crossings = 0;
        for (const std::uint32_t index : buckets_[bucket(lon)]) {
            const Edge& e = edges_[index];
            const double west = wrap(e.from.lon - lon);
            const double east = west + e.span;
            if ((west < 0) != (east < 0) &&
                e.from.lat + (e.to.lat - e.from.lat) * west / (west - east) < p.lat) {
                ++crossings;
            }
        }
        return crossings % 2 == 1;
    }

  private:
    // Strips of longitude; every edge is listed in each strip its longitudes reach, so a
    // point needs to look only at the edges of its own strip.
    static constexpr int kBuckets = 1440;

    struct Edge {
        LatLon from, to;
        double span;  // longitude from `from` to `to` the short way, degrees
    };

    static int bucket(double lon) {
        const int raw = static_cast<int>(std::floor((lon + 180.0) * kBuckets / 360.0));
        return ((raw % kBuckets) + kBuckets) % kBuckets;
    }

    void add_edge(LatLon from, LatLon to) {
        const double span = wrap(to.lon - from.lon);
        const auto index = static_cast<std::uint32_t>(edges_.size());
        edges_.push_back({from, to, span});
        const double west = std::min(from.lon, from.lon + span);
        const double east = std::max(from.lon, from.lon + span);
        const int first = static_cast<int>(std::floor((west + 180.0) * kBuckets / 360.0));
        const int last = static_cast<int>(std::floor((east + 180.0) * kBuckets / 360.0));
        for (int b = first; b <= last; ++b) {
            buckets_[((b % kBuckets) + kBuckets) % kBuckets].push_back(index);
        }
    }

    std::vector<Edge> edges_;
    std::vector<std::vector<std::uint32_t>> buckets_ =
        std::vector<std::vector<std::uint32_t>>(kBuckets);
    std::uint32_t rings_ = 0;
};

const LandRings& land() {
    static const std::optional<LandRings> rings =
        LandRings::load(std::filesystem::path(TALVOREN_SOURCE_DIR) / "tests/data/land_rings.dat");
    if (!rings) {
        throw std::runtime_error("tests/data/land_rings.dat is missing or damaged");
    }
    return *rings;
}

// Where a pixel of the map lies on the earth: the inverse of the azimuthal-equidistant map
// centred on the home station (degrees, East positive). The pixel stands for its middle, as
// the map truncates positions to pixels. Worked with vectors, so that a home station at a
// pole, where "north" is the direction of the meridian opposite its own, stays exact.
LatLon pixel_position(int px, int py, LatLon home) {
    const double dx = px + 0.5 - kCentre;
    const double dy = py + 0.5 - kCentre;
    const double angle = std::hypot(dx, dy) / 200.0 * std::numbers::pi;
    const double azimuth = std::atan2(dx, -dy);
    const double phi = home.lat * kDegree, lambda = home.lon * kDegree;
    const std::array<double, 3> up{std::cos(phi) * std::cos(lambda),
                                   std::cos(phi) * std::sin(lambda), std::sin(phi)};
    const std::array<double, 3> north{-std::sin(phi) * std::cos(lambda),
                                      -std::sin(phi) * std::sin(lambda), std::cos(phi)};
    const std::array<double, 3> east{-std::sin(lambda), std::cos(lambda), 0.0};
    std::array<double, 3> p{};
    for (int i = 0; i < 3; ++i) {
        p[i] = std::cos(angle) * up[i] +
               std::sin(angle) * (std::cos(azimuth) * north[i] + std::sin(azimuth) * east[i]);
    }
    return {std::atan2(p[2], std::hypot(p[0], p[1])) / kDegree, std::atan2(p[1], p[0]) / kDegree};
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

TEST(LandRings, AMalformedFileIsRefused) {
    testing_support::TempDir dir;
    const std::string one_ring_of_two_points("\1\0\0\0\2\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0",
                                             24);
    const struct {
        const char* what;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"well formed", one_ring_of_two_points, true},
        {"empty", "", false},
        {"cut short", one_ring_of_two_points.substr(0, 20), false},
        {"bytes left over", one_ring_of_two_points + "x", false},
        {"point count beyond the file", std::string("\1\0\0\0\377\377\377\377", 8), false},
    };
    for (const auto& c : cases) {
        testing_support::write_file("rings.dat", c.bytes);
        EXPECT_EQ(LandRings::load("rings.dat").has_value(), c.loads) << c.what;
    }
}

// ---- the drawn map ----

struct Station {
    const char* name;
    double latitude;   // degrees, North positive
    double longitude;  // degrees, West positive, as the home station holds it
};

constexpr Station kStations[] = {
    {"seattle", 47.6, 122.33},   {"london", 51.5, 0.12},     {"sydney", -33.87, -151.21},
    {"south_pacific", -30.0, 170.0}, {"north_pole", 90.0, 0.0}, {"null_island", 0.0, 0.0},
};

struct Tally {
    long compared = 0;
    long agreeing = 0;
    double percent() const { return compared == 0 ? 0.0 : 100.0 * agreeing / compared; }
};

class DrawnMap : public testing::TestWithParam<Station> {
  protected:
    static void draw(const Station& s) {
        testing_support::TempDir dir;
        std::filesystem::copy_file(std::filesystem::path(TALVOREN_SOURCE_DIR) / "data/worldmap.dat",
                                   dir.path() / "worldmap.dat");
        qth.latitude = s.latitude;
        qth.longitude = s.longitude;
        startgrf();
        compass();
        drawmap();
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
};

TEST_P(DrawnMap, LandAndSeaAgreeWithTheLandRings) {
    const Station& s = GetParam();
    draw(s);
    const LatLon home{s.latitude, -s.longitude};
    const platform::GraphicsSurface& screen = graphics_screen();

    std::filesystem::create_directories(TALVOREN_TEST_OUTPUT_DIR);
    const std::string stem = std::string(TALVOREN_TEST_OUTPUT_DIR) + "/map_" + s.name;
    ASSERT_TRUE(screen.write_png(stem + ".png"));

    // Disagreements are marked on a copy: white where the map shows sea on land, black
    // where it shows land in the sea, yellow for any other colour inside the rim.
    platform::GraphicsSurface marked = screen;
    Tally all, off_coast;
    for (int py = kCentre - kComparedRadius; py <= kCentre + kComparedRadius; ++py) {
        for (int px = kCentre - kComparedRadius; px <= kCentre + kComparedRadius; ++px) {
            const int shown = screen.get_pixel(px, py);
            if (!in_disc(px, py) || shown == kOutline) {
                continue;
            }
            const bool land_here = land().is_land(pixel_position(px, py, home));
            const bool agrees = shown == (land_here ? kLand : kSea);
            const bool near = beside_outline(px, py);
            ++all.compared;
            all.agreeing += agrees;
            if (!near) {
                ++off_coast.compared;
                off_coast.agreeing += agrees;
            }
            if (!agrees) {
                marked.put_pixel(px, py, shown != kLand && shown != kSea ? 14 : land_here ? 15 : 0);
            }
        }
    }
    ASSERT_TRUE(marked.write_png(stem + "_differences.png"));
    {
        std::vector<int> seen(640 * 480, 0);
        const auto wrong = [&](int px, int py) {
            if (px < 0 || py < 0 || px >= 640 || py >= 480 || !in_disc(px, py)) return false;
            const int c = marked.get_pixel(px, py);
            return (c == 0 || c == 15 || c == 14);
        };
        for (int py = 0; py < 480; ++py)
            for (int px = 0; px < 640; ++px) {
                if (seen[py * 640 + px] || !wrong(px, py)) continue;
                std::vector<std::pair<int, int>> stack{{px, py}};
                seen[py * 640 + px] = 1;
                long n = 0;
                double sx = 0, sy = 0;
                while (!stack.empty()) {
                    auto [cx, cy] = stack.back();
                    stack.pop_back();
                    ++n; sx += cx; sy += cy;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            int nx = cx + dx, ny = cy + dy;
                            if (wrong(nx, ny) && !seen[ny * 640 + nx]) {
                                seen[ny * 640 + nx] = 1;
                                stack.push_back({nx, ny});
                            }
                        }
                }
                if (n >= 8) {
                    LatLon c = pixel_position(int(sx / n), int(sy / n), home);
                    std::printf("   blob %ld px at (%d,%d) %.1f %.1f colour %d\n", n, int(sx / n), int(sy / n), c.lat, c.lon, marked.get_pixel(px, py));
                }
            }
    }
    std::printf("%-14s agreement %.2f %% of %ld pixels, %.2f %% of %ld away from outlines\n",
                s.name, all.percent(), all.compared, off_coast.percent(), off_coast.compared);

    EXPECT_GE(off_coast.percent(), 97.0);
}

INSTANTIATE_TEST_SUITE_P(Stations, DrawnMap, testing::ValuesIn(kStations),
                         [](const testing::TestParamInfo<Station>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
