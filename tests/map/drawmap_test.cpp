// The world map inside the rim: land fill, outlines from worldmap.dat with their jumps
// bridged along the bearings, and the sea fills.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geo/getpixel_location.h"
#include "map/map_screen.h"
#include "map/sweep.h"
#include "platform/colors.h"
#include "platform/host/file_handle.h"
#include "platform/model/graphics_surface.h"
#include "platform/screen.h"
#include "support/temp_dir.h"
#include "ui/state.h"

namespace {

using platform::graphics_screen;
using platform::GraphicsSurface;

using platform::kBlue;
using platform::kBrown;
using platform::kCyan;
constexpr int kCentre = 239;

// ---- the sweep along the bearings ----

// A run of visited bearings: first, first + direction, ... (count of them), the first at the
// swept angle first_s from the last bearing, each next one a degree further.
struct Run {
    double first;
    double direction;
    int count;
    double first_s;
};

struct SweepCase {
    const char* name;
    double last_bearing, bearing, radius, new_radius;
    double angle;  // S
    std::vector<Run> runs;
};

// The pixel at bearing theta, radius rho from the centre, as the map places sweep points.
SweepPoint at_bearing(double theta, double rho) {
    const double radians = theta * 3.1415926536 / 180;
    return {static_cast<int>(kCentre + rho * std::sin(radians)),
            static_cast<int>(kCentre - rho * std::cos(radians))};
}

std::vector<SweepPoint> expected_points(const SweepCase& c) {
    std::vector<SweepPoint> points;
    const double inc = (c.new_radius - c.radius) / c.angle;
    for (const Run& run : c.runs) {
        for (int i = 0; i < run.count; ++i) {
            points.push_back(
                at_bearing(run.first + run.direction * i, c.radius + (run.first_s + i) * inc));
        }
    }
    return points;
}

std::string describe(std::span<const SweepPoint> points) {
    std::string text;
    for (const SweepPoint& p : points) {
        text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }
    return text;
}

class Sweep : public ::testing::Test {
  protected:
    void SetUp() override {
        xcenter = kCentre;
        ycenter = kCentre;
    }
};

TEST_F(Sweep, WorkedExampleThroughNorth) {
    const SweepPath path = sweep(300, 30, 199.8, 190.8);
    const auto points = path.points();
    ASSERT_EQ(points.size(), 88u);
    EXPECT_EQ(points[0].x, 67);
    EXPECT_EQ(points[0].y, 136);
    // Bearing 359 is the last before north, 1 the first after it; north itself is skipped.
    EXPECT_EQ(points[59].x, 242);
    EXPECT_EQ(points[59].y, 45);
    const SweepCase example{
        "example", 300, 30, 199.8, 190.8, 90, {{301, 1, 59, 1}, {1, 1, 29, 61}}};
    EXPECT_EQ(describe(points), describe(expected_points(example)));
}

TEST_F(Sweep, DirectionAndRadiiFollowTheTable) {
    // Radii chosen so that S shows in the step: inc is 1 or 0.5.
    // clang-format off
    const SweepCase cases[] = {
        {"270 to 10 clockwise through north", 270, 10, 100, 200, 100,
         {{271, 1, 89, 1}, {1, 1, 9, 91}}},
        {"269 to 10 counterclockwise", 269, 10, 100, 229.5, 259, {{268, -1, 258, 1}}},
        {"100 to 350 clockwise the long way", 100, 350, 100, 225, 250, {{101, 1, 249, 1}}},
        {"350 to 100 counterclockwise the long way", 350, 100, 100, 225, 250, {{349, -1, 249, 1}}},
        {"b 90 in the first group: 280 to 90 through north", 280, 90, 100, 185, 170,
         {{281, 1, 79, 1}, {1, 1, 89, 81}}},
        {"b 180 in the second group: 80 to 180 split at 90", 80, 180, 100, 150, 100,
         {{81, 1, 9, 1}, {91, 1, 89, 11}}},
        {"b 270 in the third group: 60 to 270 clockwise", 60, 270, 100, 205, 210,
         {{61, 1, 209, 1}}},
        {"b 360 in the fourth group: 80 to 360 back through north", 80, 360, 100, 140, 80,
         {{79, -1, 79, 1}}},
        {"90 to 300 counterclockwise through north", 90, 300, 100, 175, 150,
         {{89, -1, 89, 1}, {359, -1, 59, 91}}},
        {"10 to 350 counterclockwise through north", 10, 350, 100, 110, 20,
         {{9, -1, 9, 1}, {359, -1, 9, 11}}},
        {"0 to 314.5 back through north, nothing before it", 0, 314.5, 100, 191, 45.5,
         {{359, -1, 45, 1}}},
        {"fractional bearings", 10.25, 40.75, 120, 120, 30.5, {{11.25, 1, 30, 1}}},
    };
    // clang-format on
    for (const SweepCase& c : cases) {
        const SweepPath path = sweep(c.last_bearing, c.bearing, c.radius, c.new_radius);
        EXPECT_EQ(describe(path.points()), describe(expected_points(c))) << c.name;
    }
}

TEST_F(Sweep, EqualBearingsAndUnusableValuesVisitNothing) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double last_bearing, bearing;
    } cases[] = {
        {123.4, 123.4}, {0, 0},   {360, 0},  {0, 360}, {kNaN, 10},
        {10, kNaN},     {-1, 10}, {10, 361}, {0, 1e9}, {-1e9, 359},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(sweep(c.last_bearing, c.bearing, 150, 190).points().empty())
            << c.last_bearing << " to " << c.bearing;
    }
}

// The points of a sweep that goes one way in one part, from last_bearing by step a degree
// at a time, worked out straight from the sine and cosine of each bearing.
std::vector<SweepPoint> one_part_points(double last_bearing, double step, double angle,
                                        double radius, double new_radius) {
    std::vector<SweepPoint> points;
    const double inc = (new_radius - radius) / angle;
    for (int k = 1; k < angle; ++k) {
        points.push_back(at_bearing(last_bearing + step * k, radius + (0.0 + k) * inc));
    }
    return points;
}

TEST_F(Sweep, EveryPointTruncatesAsTheExactFunctionsGiveIt) {
    std::mt19937 random(20261222);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int points = 0;
    for (int i = 0; i < 20000; ++i) {
        // Clockwise from 90..180 to beyond it up to 270, or counterclockwise from beyond
        // 180..270 up to 360: one part each, whatever the fractions.
        const bool clockwise = i % 2 == 0;
        const double last = clockwise ? 90.0 + 90.0 * unit(random) : 180.0 + 180.0 * unit(random);
        const double bearing = clockwise ? last + (270.0 - last) * unit(random)
                                         : 180.0 + (last - 180.0) * unit(random);
        const double radius = 230.0 * unit(random);
        const double new_radius = 230.0 * unit(random);
        const double angle = clockwise ? bearing - last : last - bearing;
        if (angle == 0.0) {
            continue;
        }
        const SweepPath path = sweep(last, bearing, radius, new_radius);
        const std::vector<SweepPoint> expected =
            one_part_points(last, clockwise ? 1.0 : -1.0, angle, radius, new_radius);
        ASSERT_EQ(describe(path.points()), describe(expected))
            << last << " to " << bearing << ", radii " << radius << " to " << new_radius;
        points += static_cast<int>(expected.size());
    }
    EXPECT_GT(points, 1000000);
}

TEST_F(Sweep, PointsAHairFromAPixelEdgeStillTruncateAsTheExactOnes) {
    // For each point k of a sweep from 100 to 190 along one circle, circles that take it a
    // hair past or short of the pixel edge x = 350 or y = 330: hairs near a float's precision,
    // which a quick reckoning in floats cannot tell apart.
    int cases = 0;
    for (int k = 1; k < 90; ++k) {
        const double theta = (100.0 + k) * 3.1415926536 / 180;
        for (const double d : {1e-5, -1e-5, 4e-5, -4e-5, 1e-7, -1e-7}) {
            for (const bool on_x : {true, false}) {
                const double r = on_x ? (350.0 + d - kCentre) / std::sin(theta)
                                      : (kCentre - (330.0 + d)) / std::cos(theta);
                if (r <= 0.0 || r > 230.0) {
                    continue;
                }
                const std::vector<SweepPoint> expected = one_part_points(100, 1.0, 90, r, r);
                const SweepPoint hair = expected[static_cast<std::size_t>(k - 1)];
                ASSERT_EQ(on_x ? hair.x : hair.y, (on_x ? 350 : 330) - (d > 0 ? 0 : 1)) << k;
                ASSERT_EQ(describe(sweep(100, 190, r, r).points()), describe(expected))
                    << "point " << k << ", " << d << " from the edge";
                ++cases;
            }
        }
    }
    EXPECT_GT(cases, 500);
}

TEST_F(Sweep, RadiiThatAreNotNumbersStillGiveDefinedPixels) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (const double r : {kNaN, kInf, -kInf, 1e300}) {
        EXPECT_EQ(sweep(10, 100, r, 150).points().size(), 88u) << r;
        EXPECT_EQ(sweep(10, 100, 150, r).points().size(), 88u) << r;
    }
}

TEST(RimRule, BothOnTheRimNeedsTheLastAtLeastAndTheNewBeyondHalfAPixelInside) {
    const struct {
        double radius, new_radius;
        bool on_rim;
    } cases[] = {
        {199.5, 199.50001, true}, {199.5, 199.5, false}, {200, 199.5, false},
        {199.49999, 200, false},  {200, 200, true},      {150, 200, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(both_on_rim(c.radius, c.new_radius), c.on_rim) << c.radius << " " << c.new_radius;
    }
}

// ---- drawmap over small worldmap.dat files ----

struct Record {
    std::int16_t code, latitude, longitude;
};

std::string encode(std::initializer_list<Record> records) {
    std::string bytes;
    for (const Record& r : records) {
        for (const std::int16_t value : {r.code, r.latitude, r.longitude}) {
            const auto bits = static_cast<std::uint16_t>(value);
            bytes += static_cast<char>(bits & 0xFF);
            bytes += static_cast<char>(bits >> 8);
        }
    }
    return bytes;
}

struct Pixel {
    int x, y;
    bool operator==(const Pixel&) const = default;
};

Pixel project(std::int16_t latitude, std::int16_t longitude) {
    getpixel_location(latitude, longitude, 0);
    return {x, y};
}

void render() {
    startgrf();
    compass();
    drawmap();
}

// Points for a home station at 0 N, 0 W (minutes, East positive), with where they land.
struct Place {
    std::int16_t latitude, longitude;
};
constexpr Place kPole = {5400, 0};             // (238, 139), bearing 0
constexpr Place kNear49 = {2375, 3220};        // 49 right of the pole, 49 below
constexpr Place kNearMinus49 = {2360, -3295};  // 49 left, 49 below
constexpr Place kRight50 = {2360, 3295};       // 50 right, 49 below
constexpr Place kBelow50 = {2330, 3200};       // 49 right, 50 below
constexpr Place kLeft50 = {2350, -3360};       // 50 left, 49 below, bearing over 270
constexpr Place kZig[] = {{3000, 1800}, {2400, -600}, {1200, 1500}, {600, -1200}};
constexpr Place kRimTop = {10, 10800};        // near the antipode, due north: (238, 39)
constexpr Place kRimLeft = {0, -10790};       // near the antipode, due west: (39, 238)
constexpr Place kNearRimTop = {1200, 10560};  // (272, 64): within 49 of kRimTop, bearing 11

// What the outlines should draw, replayed on a blank surface.
class Pen {
  public:
    Pen() { surface_.set_color(kCyan); }
    void dot(Place p) {
        const Pixel at = project(p.latitude, p.longitude);
        surface_.put_pixel(at.x, at.y, kCyan);
        surface_.move_to(at.x, at.y);
        last_ = p;
    }
    void move(Place p) {
        const Pixel at = project(p.latitude, p.longitude);
        surface_.move_to(at.x, at.y);
    }
    void line(Place p) {
        const Pixel at = project(p.latitude, p.longitude);
        surface_.line_to(at.x, at.y);
        last_ = p;
    }
    // Along the bearings from the last point, then to p.
    void swept_line(Place p) {
        const Pixel from = project(last_.latitude, last_.longitude);
        const double from_bearing = bearing;
        const Pixel to = project(p.latitude, p.longitude);
        const SweepPath path = sweep(from_bearing, bearing, radius(from), radius(to));
        EXPECT_FALSE(path.points().empty()) << "the case should bend the line";
        for (const SweepPoint& point : path.points()) {
            surface_.line_to(point.x, point.y);
        }
        line(p);
    }
    const GraphicsSurface& surface() const { return surface_; }

  private:
    static double radius(Pixel p) {
        return std::sqrt((p.x - kCentre) * (p.x - kCentre) + (p.y - kCentre) * (p.y - kCentre));
    }
    GraphicsSurface surface_;
    Place last_{};
};

// Cyan pixels well inside the rim: after drawmap these are the outlines and nothing else.
std::vector<Pixel> outline_pixels(const GraphicsSurface& surface) {
    std::vector<Pixel> pixels;
    for (int py = 0; py < platform::kGraphicsHeight; ++py) {
        for (int px = 0; px < platform::kGraphicsWidth; ++px) {
            const int d2 = (px - kCentre) * (px - kCentre) + (py - kCentre) * (py - kCentre);
            if (d2 < 197 * 197 && surface.get_pixel(px, py) == kCyan) {
                pixels.push_back({px, py});
            }
        }
    }
    return pixels;
}

class DrawMap : public ::testing::Test {
  protected:
    void SetUp() override { home(0.0, 0.0); }
    static void home(double latitude, double longitude) {
        qth.latitude = latitude;
        qth.longitude = longitude;
        xcenter = kCentre;
        ycenter = kCentre;
    }
    void worldmap(std::string_view bytes) const {
        testing_support::write_file(dir_.path() / "worldmap.dat", bytes);
    }
    const testing_support::TempDir& dir() const { return dir_; }

  private:
    testing_support::TempDir dir_;
};

TEST_F(DrawMap, FixturePointsLieWhereTheCasesNeedThem) {
    const Pixel pole = project(kPole.latitude, kPole.longitude);
    const struct {
        Place place;
        int dx, dy;
    } offsets[] = {
        {kNear49, 49, 49},  {kNearMinus49, -49, 49}, {kRight50, 50, 49},
        {kBelow50, 49, 50}, {kLeft50, -50, 49},
    };
    for (const auto& o : offsets) {
        const Pixel at = project(o.place.latitude, o.place.longitude);
        EXPECT_EQ(at.x - pole.x, o.dx) << o.place.latitude << " " << o.place.longitude;
        EXPECT_EQ(at.y - pole.y, o.dy) << o.place.latitude << " " << o.place.longitude;
    }
    EXPECT_EQ(project(kRimTop.latitude, kRimTop.longitude), (Pixel{238, 39}));
    EXPECT_EQ(project(kRimLeft.latitude, kRimLeft.longitude), (Pixel{39, 238}));
    EXPECT_EQ(project(kNearRimTop.latitude, kNearRimTop.longitude), (Pixel{272, 64}));
}

TEST_F(DrawMap, OutlinesFollowThePenCodesAndBridgeJumps) {
    const struct {
        const char* name;
        std::string file;
        void (*draw)(Pen&);
    } cases[] = {
        {"codes 6 and above each start a polyline of one pixel",
         encode({{6, kPole.latitude, kPole.longitude},
                 {6, kZig[0].latitude, kZig[0].longitude},
                 {7, kZig[1].latitude, kZig[1].longitude},
                 {32767, kZig[2].latitude, kZig[2].longitude}}),
         [](Pen& pen) {
             pen.dot(kPole);
             pen.dot(kZig[0]);
             pen.dot(kZig[1]);
             pen.dot(kZig[2]);
         }},
        {"codes 5, 0 and negative continue the polyline",
         encode({{6, kPole.latitude, kPole.longitude},
                 {5, kZig[0].latitude, kZig[0].longitude},
                 {0, kZig[1].latitude, kZig[1].longitude},
                 {-1, kZig[2].latitude, kZig[2].longitude},
                 {-32768, kZig[3].latitude, kZig[3].longitude}}),
         [](Pen& pen) {
             pen.dot(kPole);
             for (const Place& p : kZig) {
                 pen.line(p);
             }
         }},
        {"a first record that continues starts the first polyline",
         encode({{0, kPole.latitude, kPole.longitude}, {0, kZig[0].latitude, kZig[0].longitude}}),
         [](Pen& pen) {
             pen.dot(kPole);
             pen.line(kZig[0]);
         }},
        {"a trailing piece of a record is ignored",
         encode({{6, kPole.latitude, kPole.longitude}, {0, kZig[0].latitude, kZig[0].longitude}}) +
             std::string("\x06\x00\x10\x00\x00", 5),
         [](Pen& pen) {
             pen.dot(kPole);
             pen.line(kZig[0]);
         }},
        {"49 pixels apart on both axes: a straight line",
         encode({{6, kPole.latitude, kPole.longitude},
                 {0, kNear49.latitude, kNear49.longitude},
                 {6, kPole.latitude, kPole.longitude},
                 {0, kNearMinus49.latitude, kNearMinus49.longitude}}),
         [](Pen& pen) {
             pen.dot(kPole);
             pen.line(kNear49);
             pen.dot(kPole);
             pen.line(kNearMinus49);
         }},
        {"50 pixels to the right: along the bearings",
         encode({{6, kPole.latitude, kPole.longitude}, {0, kRight50.latitude, kRight50.longitude}}),
         [](Pen& pen) {
             pen.dot(kPole);
             pen.swept_line(kRight50);
         }},
        {"50 pixels down: along the bearings",
         encode({{6, kPole.latitude, kPole.longitude}, {0, kBelow50.latitude, kBelow50.longitude}}),
         [](Pen& pen) {
             pen.dot(kPole);
             pen.swept_line(kBelow50);
         }},
        {"50 pixels to the left: along the bearings, back through north",
         encode({{6, kPole.latitude, kPole.longitude}, {0, kLeft50.latitude, kLeft50.longitude}}),
         [](Pen& pen) {
             pen.dot(kPole);
             pen.swept_line(kLeft50);
         }},
        {"both on the rim: no line, and the next point is judged against the last drawn",
         encode({{6, kRimTop.latitude, kRimTop.longitude},
                 {0, kRimLeft.latitude, kRimLeft.longitude},
                 {0, kNearRimTop.latitude, kNearRimTop.longitude}}),
         [](Pen& pen) {
             pen.dot(kRimTop);
             pen.move(kRimLeft);
             pen.line(kNearRimTop);
         }},
    };
    for (const auto& c : cases) {
        worldmap(c.file);
        Pen pen;
        c.draw(pen);
        render();
        const std::vector<Pixel> expected = outline_pixels(pen.surface());
        const std::vector<Pixel> drawn = outline_pixels(graphics_screen());
        ASSERT_FALSE(expected.empty()) << c.name;
        EXPECT_TRUE(drawn == expected) << c.name << ": " << drawn.size() << " pixels drawn, "
                                       << expected.size() << " expected";
    }
}

TEST_F(DrawMap, JumpsAreBridgedByBentLines) {
    // Guards the cases above: a sweep that the straight line would match proves nothing.
    for (const Place& far : {kRight50, kBelow50, kLeft50}) {
        Pen swept;
        swept.dot(kPole);
        swept.swept_line(far);
        Pen straight;
        straight.dot(kPole);
        straight.line(far);
        EXPECT_FALSE(outline_pixels(swept.surface()) == outline_pixels(straight.surface()));
    }
}

// Every pixel inside the rim is blue or an outline; the rest is as the compass left it.
void expect_blue_disc() {
    startgrf();
    compass();
    const GraphicsSurface before = graphics_screen();
    drawmap();
    int wrong = 0;
    for (int py = 0; py < platform::kGraphicsHeight; ++py) {
        for (int px = 0; px < platform::kGraphicsWidth; ++px) {
            const int d2 = (px - kCentre) * (px - kCentre) + (py - kCentre) * (py - kCentre);
            const int now = graphics_screen().get_pixel(px, py);
            if (d2 < 199 * 199) {
                wrong += now != kBlue && now != kCyan;
            } else {
                wrong += now != before.get_pixel(px, py);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(DrawMap, EmptyOutlineLeavesTheWholeDiscSea) {
    worldmap("");
    expect_blue_disc();
    EXPECT_TRUE(outline_pixels(graphics_screen()).empty());
    EXPECT_EQ(graphics_screen().color(), kCyan);
    EXPECT_EQ(graphics_screen().fill_color(), kBlue);
}

TEST_F(DrawMap, AReadErrorEndsTheOutline) {
    // The process's own memory opens as a stream, but a read at its start, which nothing
    // maps, fails (EIO). (A folder in its place is refused at the open: see the death test.)
    std::filesystem::create_symlink("/proc/self/mem", dir().path() / "worldmap.dat");
    const FileHandle probe = open_file("worldmap.dat", "rb");
    ASSERT_TRUE(probe);
    std::array<unsigned char, 6> record{};
    ASSERT_EQ(std::fread(record.data(), 1, record.size(), probe.get()), 0u);
    ASSERT_TRUE(std::ferror(probe.get()));
    expect_blue_disc();
}

// A closed outline round the Adriatic seed, along its parallels and meridians.
std::string adriatic_box() {
    constexpr int kSouth = 2320, kNorth = 2680, kWest = 820, kEast = 1300, kStep = 20;
    std::vector<Place> ring;
    const auto add = [&ring](int latitude, int longitude) {
        ring.push_back({static_cast<std::int16_t>(latitude), static_cast<std::int16_t>(longitude)});
    };
    for (int lon = kWest; lon < kEast; lon += kStep) {
        add(kSouth, lon);
    }
    for (int lat = kSouth; lat < kNorth; lat += kStep) {
        add(lat, kEast);
    }
    for (int lon = kEast; lon > kWest; lon -= kStep) {
        add(kNorth, lon);
    }
    for (int lat = kNorth; lat >= kSouth; lat -= kStep) {
        add(lat, kWest);
    }
    std::string bytes;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        bytes += encode(
            {{static_cast<std::int16_t>(i == 0 ? 6 : 0), ring[i].latitude, ring[i].longitude}});
    }
    return bytes;
}

TEST_F(DrawMap, AdriaticIsFilledExceptFromPartOfTheSouthPacific) {
    constexpr Place kAdriatic = {2500, 1060};
    constexpr Place kOtherSeeds[] = {{1200, -2400}, {3600, -5100}, {2280, 3117}, {2550, 3020},
                                     {2620, 1860},  {1620, 3064},  {960, 2445},  {2100, 1100},
                                     {2330, 360},   {3360, 1080},  {2400, 8100}, {1440, -5520}};
    const struct {
        double latitude, longitude;  // degrees, West positive
        bool filled;
    } homes[] = {
        {-30, 170, false}, {-30, 160, true},      {-30, 160.5, false},   {-20, 170, true},
        {-40, 170, true},  {-39.9, 179.9, false}, {-20.1, 160.1, false},
    };
    worldmap(adriatic_box());
    for (const auto& h : homes) {
        home(h.latitude, h.longitude);
        render();
        const Pixel left = {x, y};  // drawmap leaves them at the last seed projected
        const Pixel seed = project(kAdriatic.latitude, kAdriatic.longitude);
        // Only the Adriatic seed can reach the boxed area.
        GraphicsSurface reach = graphics_screen();
        reach.set_fill_color(14);
        reach.flood_fill(seed.x, seed.y, kCyan);
        for (const Place& other : kOtherSeeds) {
            const Pixel at = project(other.latitude, other.longitude);
            ASSERT_NE(reach.get_pixel(at.x, at.y), 14) << h.latitude << " " << h.longitude;
        }

        EXPECT_EQ(graphics_screen().get_pixel(seed.x, seed.y), h.filled ? kBlue : kBrown)
            << h.latitude << " " << h.longitude;
        const Pixel last_seed = h.filled ? seed : project(1440, -5520);
        EXPECT_EQ(left, last_seed) << h.latitude << " " << h.longitude;
    }
}

// drawmap in the current folder ends the program with the open message for worldmap.dat.
void expect_drawmap_cannot_open_the_outline() {
    EXPECT_EXIT(
        {
            // quit prints on standard output; the death test reads standard error.
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            startgrf();
            compass();
            drawmap();
        },
        ::testing::ExitedWithCode(0),
        ::testing::Eq(std::string("\"Drawmap\" Can't open worldmap.dat \n")));
}

TEST(DrawMapDeathTest, MissingWorldMapEndsTheProgram) {
    const testing_support::TempDir empty;
    expect_drawmap_cannot_open_the_outline();
}

TEST(DrawMapDeathTest, AFolderInPlaceOfTheWorldMapCannotBeOpened) {
    const testing_support::TempDir folder;
    std::filesystem::create_directory(folder.path() / "worldmap.dat");
    expect_drawmap_cannot_open_the_outline();
}

}  // namespace
