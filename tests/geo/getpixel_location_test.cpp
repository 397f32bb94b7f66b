// Bearing, distance and map pixel of a point as seen from the home station.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "geo/getpixel_location.h"
#include "ui/state.h"

namespace {

constexpr double kAntipodeMiles = 12428.64;

class GetpixelLocation : public testing::Test {
  protected:
    void SetUp() override {
        xcenter = 239;
        ycenter = 239;
        scramble();
    }

    // Junk that a call must overwrite.
    static void scramble() {
        x = y = -1;
        xpointer = ypointer = -1;
        bearing = distance = -1.0;
    }

    static void home(double latitude, double longitude) {
        qth.latitude = latitude;
        qth.longitude = longitude;
    }
};

// Independent great-circle values with full-precision pi: longitudes East positive.
double reference_miles(double lat1, double lon1, double lat2, double lon2) {
    constexpr double r = std::numbers::pi / 180.0;
    const double s = std::sin((lat2 - lat1) * r / 2);
    const double t = std::sin((lon2 - lon1) * r / 2);
    const double h = s * s + std::cos(lat1 * r) * std::cos(lat2 * r) * t * t;
    return 2 * std::asin(std::sqrt(std::fmin(h, 1.0))) / r * kMilesPerDegree;
}

double reference_bearing(double lat1, double lon1, double lat2, double lon2) {
    constexpr double r = std::numbers::pi / 180.0;
    const double dl = (lon2 - lon1) * r;
    const double e = std::sin(dl) * std::cos(lat2 * r);
    const double n = std::cos(lat1 * r) * std::sin(lat2 * r) -
                     std::sin(lat1 * r) * std::cos(lat2 * r) * std::cos(dl);
    return std::atan2(e, n) / r;
}

TEST_F(GetpixelLocation, PointOnTheHomeStationSitsAtTheCentreWithThePointerLeftOfNorth) {
    home(0.0, 0.0);
    getpixel_location(0, 0, 1);
    EXPECT_EQ(bearing, 0.0);
    EXPECT_EQ(distance, 0.0);
    EXPECT_EQ(x, 239);
    EXPECT_EQ(y, 239);
    // The stored pi/2 leaves the pointer a hair left of straight up.
    EXPECT_EQ(xpointer, 238);
    EXPECT_EQ(ypointer, 27);
}

// The last two paths below need a longitude difference of exactly +-pi as the map computes it.
static_assert(150.0 * kPi / kHalfTurnDegrees - (-1800 / 60.0) * kPi / kHalfTurnDegrees == kPi);
static_assert(-150.0 * kPi / kHalfTurnDegrees - (1800 / 60.0) * kPi / kHalfTurnDegrees == kMinusPi);

TEST_F(GetpixelLocation, BearingAndDistanceOfKnownPaths) {
    const struct {
        double home_lat, home_lon;
        std::int16_t lat_min, lon_min;
        double bearing, bearing_tol, miles, miles_tol;
    } cases[] = {
        {0.0, 0.0, 0, 5400, 90.0, 1e-9, 6214.32, 1e-6},
        {0.0, 0.0, 0, -5400, 270.0, 1e-9, 6214.32, 1e-6},
        {40.0, 0.0, 3000, 0, 0.0, 1e-6, 690.48, 1e-6},
        {50.0, 0.0, 2400, 0, 180.0, 1e-12, 690.48, 1e-6},      // bearing cosine past -1: exactly pi
        {47.6, 122.33, 3090, -7, 34.28, 0.01, 4782.14, 0.01},  // Seattle to London
        // Due North but just West of home: the bearing closes the circle at 360.
        {40.0, -1e-9, 3000, 0, 360.0, 1e-9, 690.48, 1e-6},
        {40.0, 1e-9, 3000, 0, 0.0, 1e-9, 690.48, 1e-6},
        // Exactly half way round in longitude stays on its side: East of home, then West.
        {0.0, 150.0, 0, 1800, 90.0, 1e-6, kAntipodeMiles, 1e-4},
        {0.0, -150.0, 0, -1800, 270.0, 1e-6, kAntipodeMiles, 1e-4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "home " << c.home_lat << "," << c.home_lon << " point "
                                        << c.lat_min << "," << c.lon_min);
        home(c.home_lat, c.home_lon);
        getpixel_location(c.lat_min, c.lon_min, 0);
        EXPECT_NEAR(bearing, c.bearing, c.bearing_tol);
        EXPECT_NEAR(distance, c.miles, c.miles_tol);
    }
}

TEST_F(GetpixelLocation, StoredPiMakesEastComeOutJustShortOfNinetyDegrees) {
    home(0.0, 0.0);
    getpixel_location(0, 5400, 0);
    EXPECT_LT(bearing, 90.0);
    getpixel_location(0, -5400, 0);
    EXPECT_GT(bearing, 270.0);
}

// Whole pixels as the map's own arithmetic gives them: on one axis they land a hair short of
// the whole pixel that an exact formula would give, and a bearing of exactly pi belongs to the
// South-West quarter.
TEST_F(GetpixelLocation, CardinalPointsKeepTheMapsOwnPixels) {
    const struct {
        double home_lat;
        std::int16_t lat_min, lon_min;
        std::int16_t x, y, xpointer, ypointer;
    } cases[] = {
        {0.0, 0, 5400, 339, 238, 451, 238},    // East
        {0.0, 0, -5400, 139, 238, 27, 238},    // West
        {0.0, 5400, 0, 238, 139, 238, 27},     // North pole
        {0.0, -5400, 0, 239, 339, 239, 451},   // South pole
        {50.0, 2400, 0, 239, 250, 239, 451},   // due South, bearing angle exactly pi
        {0.0, 0, -10800, 438, 238, 451, 238},  // antipode, wrapped to the East
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "home " << c.home_lat << " point " << c.lat_min << "," << c.lon_min);
        home(c.home_lat, 0.0);
        getpixel_location(c.lat_min, c.lon_min, 1);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(xpointer, c.xpointer);
        EXPECT_EQ(ypointer, c.ypointer);
    }
}

TEST_F(GetpixelLocation, AntipodeLiesOnTheEdgeOfTheDisc) {
    const struct {
        double home_lat, home_lon;
        std::int16_t lat_min, lon_min;
    } cases[] = {
        {0.0, 0.0, 0, 10800},       {0.0, 0.0, 0, -10800},     {40.0, 0.0, -2400, 10800},
        {50.0, 0.0, -3000, -10800}, {-30.0, 90.0, 1800, 5400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "home " << c.home_lat << "," << c.home_lon);
        home(c.home_lat, c.home_lon);
        getpixel_location(c.lat_min, c.lon_min, 0);
        EXPECT_NEAR(distance, kAntipodeMiles, 1e-4);
        EXPECT_NEAR(std::hypot(x - 239, y - 239), 200.0, 1.0);
    }
}

TEST_F(GetpixelLocation, PointerMovesOnlyWhenHeadingIsOne) {
    home(47.6, 122.33);
    getpixel_location(3090, -7, 1);
    const std::int16_t px = xpointer;
    const std::int16_t py = ypointer;
    const std::int16_t ex = x;

    for (const std::int16_t heading : {0, 2, -1, 257}) {
        SCOPED_TRACE(heading);
        getpixel_location(-2032, -9073, heading);  // Sydney, far from London's direction
        EXPECT_NE(x, ex);
        EXPECT_EQ(xpointer, px);
        EXPECT_EQ(ypointer, py);
    }
    getpixel_location(-2032, -9073, 1);
    EXPECT_NE(xpointer, px);
}

// Over a grid of the whole earth the results agree with independent formulas, every point
// lies in the disc in the direction of its bearing, and every pointer is on the 212 ring.
TEST_F(GetpixelLocation, WholeEarthAgreesWithTheExactProjection) {
    const struct {
        double lat, lon;  // degrees, West positive
    } homes[] = {{0.0, 0.0},        {40.0, 0.0},  {47.6, 122.33},
                 {-33.87, -151.21}, {89.9, 10.0}, {-60.0, 170.5}};
    constexpr double r = std::numbers::pi / 180.0;
    constexpr double tiny = 1e-6;
    for (const auto& h : homes) {
        home(h.lat, h.lon);
        for (int lat = -5400; lat <= 5400; lat += 450) {
            for (int lon = -10800; lon <= 10800; lon += 900) {
                SCOPED_TRACE(testing::Message()
                             << "home " << h.lat << "," << h.lon << " point " << lat << "," << lon);
                getpixel_location(static_cast<std::int16_t>(lat), static_cast<std::int16_t>(lon),
                                  1);
                ASSERT_TRUE(std::isfinite(bearing) && std::isfinite(distance));
                ASSERT_GE(bearing, 0.0);
                ASSERT_LE(bearing, 360.0 + tiny);
                ASSERT_GE(distance, 0.0);
                ASSERT_LE(distance, kAntipodeMiles + tiny);

                const double miles = reference_miles(h.lat, -h.lon, lat / 60.0, lon / 60.0);
                EXPECT_NEAR(distance, miles, 1e-3);
                // The direction is undefined on the home station and its antipode.
                if (miles > 1.0 && miles < kAntipodeMiles - 10.0) {
                    const double expected =
                        reference_bearing(h.lat, -h.lon, lat / 60.0, lon / 60.0);
                    EXPECT_NEAR(std::remainder(bearing - expected, 360.0), 0.0, 1e-4);
                }

                // Truncated, never rounded: at most one pixel short of the exact position.
                const double radius = distance / kMilesPerDegree * kMapRadius / 180.0;
                const double s = std::sin(bearing * r);
                const double k = std::cos(bearing * r);
                const double ex = 239 + radius * s;
                const double ey = 239 - radius * k;
                EXPECT_LE(x, ex + tiny);
                EXPECT_GT(x, ex - 1 - tiny);
                EXPECT_LE(y, ey + tiny);
                EXPECT_GT(y, ey - 1 - tiny);
                EXPECT_LE(std::hypot(x - 239, y - 239), kMapRadius + 1);

                const double epx = 239 + kPointerRadius * s;
                const double epy = 239 - kPointerRadius * k;
                EXPECT_LE(xpointer, epx + tiny);
                EXPECT_GT(xpointer, epx - 1 - tiny);
                EXPECT_LE(ypointer, epy + tiny);
                EXPECT_GT(ypointer, epy - 1 - tiny);
            }
        }
    }
}

// Points on top of the home station or its antipode, where rounding leaves the cosine of the
// central angle past +-1 or the bearing's divisor at 0, still give a finite bearing.
TEST_F(GetpixelLocation, PointsOnHomeOrAntipodeStayFinite) {
    const struct {
        double home_lat, home_lon;
        std::int16_t lat_min, lon_min;
    } cases[] = {
        {50.0, 1e-9, 3000, 0},         // cosine of the angle just above 1
        {50.0, 0.0, -3000, 10800},     // just below -1
        {40.0, 1e-12, 2400, 0},        // divisor and dividend both 0, East of home
        {40.0, -1e-12, 2400, 0},       // the same West of home
        {40.0 + 1e-13, 0.0, 2400, 0},  // divisor 0 only
        {40.0, 0.0, -2400, 10800},     // antipode, wrapped to the West
        {40.0, 0.0, -2400, -10800},    // antipode, wrapped to the East
        {47.6, 122.33, -2856, 3460},   // a fifth of a minute off the antipode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "home " << c.home_lat << "," << c.home_lon << " point "
                                        << c.lat_min << "," << c.lon_min);
        home(c.home_lat, c.home_lon);
        getpixel_location(c.lat_min, c.lon_min, 1);
        ASSERT_TRUE(std::isfinite(bearing));
        EXPECT_GE(bearing, 0.0);
        EXPECT_LE(bearing, 360.0 + 1e-9);
        EXPECT_NEAR(distance,
                    reference_miles(c.home_lat, -c.home_lon, c.lat_min / 60.0, c.lon_min / 60.0),
                    1e-3);
        EXPECT_LE(std::hypot(x - 239, y - 239), kMapRadius + 1);
        EXPECT_NEAR(std::hypot(xpointer - 239, ypointer - 239), kPointerRadius, 1.5);
    }
}

// A damaged home station record must not turn into garbage pixels: it is shown as if the
// point lay on it.
TEST_F(GetpixelLocation, HomeThatIsNotANumberIsTreatedAsThePointItself) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double lat, lon;
    } homes[] = {
        {nan, 0.0},  {0.0, nan},  {inf, 0.0},  {-inf, 10.0},
        {10.0, inf}, {0.0, -inf}, {1e308, 0.0}};  // the last overflows once turned into radians
    for (const auto& h : homes) {
        SCOPED_TRACE(testing::Message() << "home " << h.lat << "," << h.lon);
        scramble();
        home(h.lat, h.lon);
        getpixel_location(3090, -7, 1);
        EXPECT_EQ(bearing, 0.0);
        EXPECT_EQ(distance, 0.0);
        EXPECT_EQ(x, 239);
        EXPECT_EQ(y, 239);
        EXPECT_EQ(xpointer, 238);
        EXPECT_EQ(ypointer, 27);
    }
}

TEST_F(GetpixelLocation, HugeButFiniteHomeStillLandsInTheDisc) {
    for (const double big : {1e300, -1e300, 1e18}) {
        SCOPED_TRACE(big);
        for (const bool on_latitude : {true, false}) {
            home(on_latitude ? big : 10.0, on_latitude ? 10.0 : big);
            getpixel_location(3090, -7, 1);
            ASSERT_TRUE(std::isfinite(bearing) && std::isfinite(distance));
            EXPECT_LE(distance, kAntipodeMiles + 1e-6);
            EXPECT_LE(std::hypot(x - 239, y - 239), kMapRadius + 1);
            EXPECT_NEAR(std::hypot(xpointer - 239, ypointer - 239), kPointerRadius, 1.5);
        }
    }
}

// A centre at the end of the 16-bit range pins pixels there instead of wrapping them round.
TEST_F(GetpixelLocation, PixelsBeyondTheSixteenBitRangeArePinned) {
    home(0.0, 0.0);
    xcenter = ycenter = 32767;
    getpixel_location(0, 5400, 1);  // 100 pixels East, pointer 212
    EXPECT_EQ(x, 32767);
    EXPECT_EQ(xpointer, 32767);
    getpixel_location(-5400, 0, 1);  // South
    EXPECT_EQ(y, 32767);
    EXPECT_EQ(ypointer, 32767);

    xcenter = ycenter = -32768;
    getpixel_location(0, -5400, 1);  // West
    EXPECT_EQ(x, -32768);
    EXPECT_EQ(xpointer, -32768);
    getpixel_location(5400, 0, 1);  // North
    EXPECT_EQ(y, -32768);
    EXPECT_EQ(ypointer, -32768);
}

// ---- the renderer's own projection ----

// map_point must give the pixel and the bearing of getpixel_location bit for bit. It takes a
// shortcut away from the quadrant boundaries and from pixel edges, so the cases are the
// points of the shipped outline, a grid of the whole earth, and the places where the shortcut
// must stand aside: the cardinal directions, the home station itself, its antipode, the poles.
struct MapPointHome {
    double latitude;   // degrees, North positive
    double longitude;  // degrees, West positive
};

void expect_map_point_agrees(std::int16_t lat_min, std::int16_t lon_min) {
    const MapPoint fast = map_point(lat_min, lon_min);
    getpixel_location(lat_min, lon_min, 0);
    ASSERT_EQ(fast.x, x) << lat_min << " " << lon_min;
    ASSERT_EQ(fast.y, y) << lat_min << " " << lon_min;
    const double fast_bearing = map_point_bearing(fast);
    ASSERT_TRUE(std::memcmp(&fast_bearing, &bearing, sizeof bearing) == 0)
        << lat_min << " " << lon_min << ": " << fast_bearing << " " << bearing;
}

TEST_F(GetpixelLocation, RendererProjectionAgreesBitForBit) {
    std::ifstream in(std::filesystem::path(TALVOREN_SOURCE_DIR) / "data/worldmap.dat",
                     std::ios::binary);
    const std::string outline{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(outline.size(), 6000U);
    const auto field = [&](std::size_t at) {
        return static_cast<std::int16_t>(static_cast<unsigned char>(outline[at]) |
                                         (static_cast<unsigned char>(outline[at + 1]) << 8));
    };
    const MapPointHome homes[] = {
        {47.6, 122.33}, {0.0, 0.0},        {90.0, 0.0},   {-90.0, 45.0},  {-30.0, 170.0},
        {51.5, 0.12},   {-33.87, -151.21}, {60.0, 180.0}, {89.99, -10.0}, {12.25, -77.5},
    };
    for (const MapPointHome& home : homes) {
        qth.latitude = home.latitude;
        qth.longitude = home.longitude;
        for (std::size_t at = 0; at + 6 <= outline.size(); at += 6) {
            expect_map_point_agrees(field(at + 2), field(at + 4));
        }
        for (int lat = -5400; lat <= 5400; lat += 90) {
            for (int lon = -10800; lon <= 10800; lon += 90) {
                expect_map_point_agrees(static_cast<std::int16_t>(lat),
                                        static_cast<std::int16_t>(lon));
            }
        }
        // Home, antipode and the cardinal directions from home, a minute on either side.
        const int home_lat = static_cast<int>(std::lround(home.latitude * 60.0));
        const int home_lon = static_cast<int>(std::lround(-home.longitude * 60.0));
        for (const int dlat : {-5400, -1, 0, 1, 5400}) {
            for (const int dlon : {-10800, -5400, -1, 0, 1, 5400, 10800}) {
                const int lat = std::clamp(home_lat + dlat, -5400, 5400);
                int lon = home_lon + dlon;
                lon = lon > 10800 ? lon - 21600 : lon < -10800 ? lon + 21600 : lon;
                expect_map_point_agrees(static_cast<std::int16_t>(lat),
                                        static_cast<std::int16_t>(lon));
                expect_map_point_agrees(
                    static_cast<std::int16_t>(-lat),
                    static_cast<std::int16_t>(lon > 0 ? lon - 10800 : lon + 10800));
            }
        }
    }
}

TEST_F(GetpixelLocation, RendererProjectionOfAHomeThatIsNotANumber) {
    qth.latitude = std::numeric_limits<double>::quiet_NaN();
    qth.longitude = 10.0;
    const MapPoint p = map_point(1200, -2400);
    EXPECT_EQ(p.x, 239);
    EXPECT_EQ(p.y, 239);
    EXPECT_EQ(map_point_bearing(p), 0.0);
}

// ---- the closed form and its guard ----

std::string shipped_outline() {
    std::ifstream in(std::filesystem::path(TALVOREN_SOURCE_DIR) / "data/worldmap.dat",
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The guard is twice the bound worked out for the distance between the closed form and the
// steps: every value of the closed form lies within half its guard of theirs, over the
// shipped outline and a grid of the earth, for homes with and without whole degrees.
TEST_F(GetpixelLocation, ClosedFormLiesWithinHalfItsGuardOfTheSteps) {
    const std::string outline = shipped_outline();
    ASSERT_GT(outline.size(), 6000U);
    std::vector<std::array<std::int16_t, 2>> points;
    for (std::size_t at = 0; at + 6 <= outline.size(); at += 6) {
        const auto field = [&](std::size_t offset) {
            return static_cast<std::int16_t>(
                static_cast<unsigned char>(outline[at + offset]) |
                (static_cast<unsigned char>(outline[at + offset + 1]) << 8));
        };
        points.push_back({field(2), field(4)});
    }
    for (int lat = -5400; lat <= 5400; lat += 90) {
        for (int lon = -10800; lon <= 10800; lon += 90) {
            points.push_back({static_cast<std::int16_t>(lat), static_cast<std::int16_t>(lon)});
        }
    }
    const MapPointHome homes[] = {{47.6, 122.33}, {0.0, 0.0},    {-30.0, 170.0},
                                  {89.5, -10.0},  {-62.3, 12.7}, {15.0, -180.0}};
    for (const MapPointHome& home : homes) {
        qth.latitude = home.latitude;
        qth.longitude = home.longitude;
        std::size_t usable = 0;
        for (const auto& [lat, lon] : points) {
            const ClosedMapPosition closed = closed_map_position(lat, lon);
            if (!closed.usable) {
                continue;
            }
            ++usable;
            const MapPosition exact = exact_map_position(lat, lon);
            ASSERT_LE(std::fabs(closed.x - exact.x), closed.guard_x / 2)
                << home.latitude << "," << home.longitude << " point " << lat << "," << lon;
            ASSERT_LE(std::fabs(closed.y - exact.y), closed.guard_y / 2)
                << home.latitude << "," << home.longitude << " point " << lat << "," << lon;
        }
        // All but the points near home, its antipode and its meridian.
        EXPECT_GT(usable, points.size() * 9 / 10) << home.latitude << "," << home.longitude;
    }
}

// Seen from homes on the equator, points on the equator lie a hair off whole pixels, where
// the closed form and the steps round differently: unguarded, the closed form would truncate
// some of them to the pixel beside the steps' one. Each such value lies within its guard of
// the pixel edge, and the renderer's projection gives the steps' pixel.
TEST_F(GetpixelLocation, GuardHandsPixelEdgesToTheSteps) {
    std::size_t apart = 0;
    for (const double home_longitude : {0.0, 90.0, -45.0}) {
        qth.latitude = 0.0;
        qth.longitude = home_longitude;
        for (int lon = -10800; lon <= 10800; ++lon) {
            const auto lon_min = static_cast<std::int16_t>(lon);
            const ClosedMapPosition closed = closed_map_position(0, lon_min);
            if (!closed.usable) {
                continue;
            }
            const MapPosition exact = exact_map_position(0, lon_min);
            const bool x_apart = static_cast<int>(closed.x) != static_cast<int>(exact.x);
            const bool y_apart = static_cast<int>(closed.y) != static_cast<int>(exact.y);
            if (!x_apart && !y_apart) {
                continue;
            }
            ++apart;
            SCOPED_TRACE(testing::Message() << "home 0," << home_longitude << " point 0," << lon);
            const auto edge_distance = [](double v) { return std::fabs(v - std::round(v)); };
            if (x_apart) {
                EXPECT_LE(edge_distance(closed.x), closed.guard_x);
            }
            if (y_apart) {
                EXPECT_LE(edge_distance(closed.y), closed.guard_y);
            }
            getpixel_location(0, lon_min, 0);
            const MapPoint point = map_point(0, lon_min);
            EXPECT_EQ(point.x, x);
            EXPECT_EQ(point.y, y);
        }
    }
    EXPECT_GT(apart, 0U);
}

}  // namespace
