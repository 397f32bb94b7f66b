// The map's geometry: land areas cut at the antipode and closed along the rim, lines broken
// where they run into it, labels kept apart, and the command line.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geo/azimuthal.h"
#include "wallmap/labels.h"
#include "wallmap/map_geometry.h"
#include "wallmap/options.h"
#include "wallmap/wallmap_data.h"

namespace {

constexpr double kRadius = 100.0;
constexpr PagePoint kCentre{150.0, 150.0};

// How often the outlines wind round a point; the map fills where this is not zero.
int winding(const std::vector<PageLine>& loops, PagePoint q) {
    int w = 0;
    for (const PageLine& loop : loops) {
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const PagePoint a = loop[i], b = loop[(i + 1) % loop.size()];
            const double side = (b.x - a.x) * (q.y - a.y) - (q.x - a.x) * (b.y - a.y);
            if (a.y <= q.y && b.y > q.y && side > 0) {
                ++w;
            } else if (a.y > q.y && b.y <= q.y && side < 0) {
                --w;
            }
        }
    }
    return w;
}

// A square of land, 10 degrees a side round (lat, lon), the land on the right going round.
EarthLine square(double lat, double lon) {
    EarthLine ring;
    for (const auto& [dlat, dlon] :
         {std::pair{5, -5}, std::pair{5, 5}, std::pair{-5, 5}, std::pair{-5, -5}}) {
        // Each side in steps of a degree, so that it follows the parallel or meridian.
        ring.push_back({to_unit_vector(lat + dlat, lon + dlon)});
    }
    EarthLine dense;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const UnitVector a = ring[k].at, b = ring[(k + 1) % ring.size()].at;
        for (int s = 0; s < 10; ++s) {
            dense.push_back({along_great_circle(a, b, s / 10.0)});
        }
    }
    return dense;
}

struct AreaCase {
    const char* name;
    double home_lat, home_lon;
    std::vector<std::pair<double, double>> land, sea;  // points on the earth
};

// Seen from home, from its antipode, with the antipode on a corner of the land and just inside
// one of its sides: land and sea must come out where they are on the earth.
TEST(MapAreas, LandShowsWhereItLiesWhereverTheAntipodeFalls) {
    const AreaCase cases[] = {
        {"land round home",
         0.0,
         0.0,
         {{0, 0}, {4, 4}, {-4, 3}},
         {{7, 0}, {0, -6}, {50, 50}, {0, 179}}},
        {"land round the antipode",
         0.0,
         180.0,
         {{0.5, 0.5}, {4, 4}, {-4.9, 0}},
         {{7, 0}, {0, 170}, {-30, 120}}},
        {"antipode on a corner",
         -5.0,
         -175.0,
         {{0, 0}, {4.9, 4.9}, {-4, -4}},
         {{5.1, 5.1}, {10, 0}, {0, 10}, {-40, 100}}},
        {"antipode just inside a side",
         -4.98,
         180.0,
         {{0, 0}, {4.9, 0.1}, {0, 4.9}},
         {{5.5, 0}, {20, 20}, {-60, 0}}},
    };
    for (const AreaCase& c : cases) {
        const AzimuthalView view = view_from(c.home_lat, c.home_lon);
        const MapFrame frame(view, kCentre, kRadius);
        const std::vector<PageLine> loops = frame.areas({square(0.0, 0.0)});
        ASSERT_FALSE(loops.empty()) << c.name;
        for (const auto& [lat, lon] : c.land) {
            const PagePoint p = frame.place(look_at(view, to_unit_vector(lat, lon)));
            EXPECT_NE(winding(loops, p), 0) << c.name << ": land at " << lat << ", " << lon;
        }
        for (const auto& [lat, lon] : c.sea) {
            const PagePoint p = frame.place(look_at(view, to_unit_vector(lat, lon)));
            EXPECT_EQ(winding(loops, p), 0) << c.name << ": sea at " << lat << ", " << lon;
        }
    }
}

TEST(MapAreas, EveryOutlineStaysInsideTheDisc) {
    const MapFrame frame(view_from(-5.0, -175.0), kCentre, kRadius);
    for (const PageLine& loop : frame.areas({square(0.0, 0.0)})) {
        for (const PagePoint& p : loop) {
            EXPECT_LE(std::hypot(p.x - kCentre.x, p.y - kCentre.y), kRadius + 1e-9);
        }
    }
}

TEST(MapLines, BreakAtTheAntipodeAndAtCutEdges) {
    // A meridian through the antipode of a home on the equator is cut in two there.
    const MapFrame frame(view_from(0.0, 0.0), kCentre, kRadius);
    EarthLine meridian;
    for (int lat = -80; lat <= 80; ++lat) {
        meridian.push_back({to_unit_vector(lat, 180.0)});
    }
    const std::vector<PageLine> pieces = frame.lines(meridian, false, false);
    ASSERT_EQ(pieces.size(), 2u);
    for (const PageLine& piece : pieces) {
        // One piece runs up from the rim, the other down to it: both end on it.
        const PagePoint far =
            std::hypot(piece.front().x - kCentre.x, piece.front().y - kCentre.y) >
                    std::hypot(piece.back().x - kCentre.x, piece.back().y - kCentre.y)
                ? piece.front()
                : piece.back();
        EXPECT_NEAR(std::hypot(far.x - kCentre.x, far.y - kCentre.y), kRadius, 1e-3);
    }

    EarthLine coast = square(40.0, 10.0);
    coast[5].coast_to_next = false;  // a cut edge: no coast drawn there
    EXPECT_EQ(frame.lines(coast, true, true).size(), 1u);
    EXPECT_EQ(frame.lines(coast, true, false).size(), 1u);
    coast[25].coast_to_next = false;
    EXPECT_EQ(frame.lines(coast, true, true).size(), 2u);
}

TEST(WallmapData, TheBuiltInLandAndBordersAreWhole) {
    const WallmapData& data = builtin_wallmap_data();
    EXPECT_EQ(data.land.size(), 1421u);
    EXPECT_EQ(data.borders.size(), 362u);
    const unsigned char short_file[] = {1, 0, 0, 0, 5, 0, 0, 0};
    EXPECT_TRUE(decode_wallmap_data(short_file).land.empty());
}

TEST(Labels, KeepApartAndInsideTheDisc) {
    LabelSpace space(kCentre, kRadius);
    const auto first = space.place({150, 150}, 10, 3, 1);
    ASSERT_TRUE(first.has_value());
    EXPECT_DOUBLE_EQ(first->left, 151.0);  // right of its point first
    const auto second = space.place({150, 150}, 10, 3, 1);
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(overlap(*first, *second));
    EXPECT_DOUBLE_EQ(second->right, 149.0);  // then left of it
    for (int k = 0; k < 6; ++k) {
        space.place({150, 150}, 10, 3, 1);
    }
    EXPECT_FALSE(space.place({150, 150}, 10, 3, 1).has_value()) << "all eight spots are taken";
    const auto at_rim = space.place({248, 150}, 10, 3, 1);
    ASSERT_TRUE(at_rim.has_value());
    EXPECT_LE(at_rim->right, 250.0) << "a label at the rim goes inwards";
}

TEST(Options, ReadTheCommandLine) {
    std::string error;
    const auto good =
        parse_options({"shack.pdf", "--paper", "a3", "--grid", "--to", "JA", "--to", "VK", "-u",
                       "mi", "--borders", "--home", "47.6N 122.33W", "--date", "2026-12-22"},
                      &error);
    ASSERT_TRUE(good.has_value()) << error;
    EXPECT_EQ(good->output, "shack.pdf");
    EXPECT_EQ(good->format, OutputFormat::pdf);
    EXPECT_STREQ(good->paper->name, "a3");
    EXPECT_TRUE(good->grid && good->borders);
    EXPECT_EQ(good->unit, MapUnit::mi);
    EXPECT_EQ(good->to, (std::vector<std::string>{"JA", "VK"}));
    EXPECT_EQ(*good->home, "47.6N 122.33W");
    EXPECT_EQ(*good->date, "2026-12-22");

    EXPECT_EQ(parse_options({"MAP.SVG"}, &error).value().format, OutputFormat::svg);
    const auto attached = parse_options({"m.pdf", "--home=CN87", "--paper=letter"}, &error);
    ASSERT_TRUE(attached.has_value()) << error;
    EXPECT_EQ(*attached->home, "CN87");
    EXPECT_STREQ(attached->paper->name, "letter");
    EXPECT_FALSE(parse_options({"m.pdf", "--grid=yes"}, &error).has_value());
    EXPECT_EQ(error, "unknown option --grid=yes");
    const auto png = parse_options({"--size", "800", "map.png"}, &error);
    ASSERT_TRUE(png.has_value()) << error;
    EXPECT_EQ(png->size_px, 800);
    EXPECT_TRUE(parse_options({"--help", "--bogus"}, &error).value().help);

    const struct {
        std::vector<std::string> args;
        const char* error;
    } bad[] = {
        {{}, "no OUTPUT file named"},
        {{"map.jpg"}, "OUTPUT must end in .pdf, .svg or .png: map.jpg"},
        {{"pdf"}, "OUTPUT must end in .pdf, .svg or .png: pdf"},
        {{"dir.pdf/map"}, "OUTPUT must end in .pdf, .svg or .png: dir.pdf/map"},
        {{"a.pdf", "b.pdf"}, "one OUTPUT only, not a.pdf and b.pdf"},
        {{"a.pdf", "--paper", "a5"}, "unknown paper a5 (a4, a3, a2, a1, a0, letter or tabloid)"},
        {{"a.pdf", "--paper"}, "--paper needs a value"},
        {{"a.pdf", "--size", "800"}, "--size is for PNG output only"},
        {{"a.png", "--size", "80"}, "--size takes a width of 100 to 20000 pixels, not 80"},
        {{"a.png", "--size", "8x"}, "--size takes a width of 100 to 20000 pixels, not 8x"},
        {{"a.pdf", "-u", "nm"}, "unknown unit nm (km or mi)"},
        {{"a.pdf", "--date", "2026-02-30"},
         "--date takes a date written YYYY-MM-DD, not 2026-02-30"},
        {{"a.pdf", "--colour"}, "unknown option --colour"},
    };
    for (const auto& c : bad) {
        error.clear();
        EXPECT_FALSE(parse_options(c.args, &error).has_value()) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(Options, VerboseIsAFlag) {
    std::string error;
    EXPECT_FALSE(parse_options({"m.pdf"}, &error).value().verbose);
    EXPECT_TRUE(parse_options({"m.pdf", "--verbose"}, &error).value().verbose);
    EXPECT_FALSE(parse_options({"m.pdf", "--verbose=yes"}, &error).has_value());
    EXPECT_EQ(error, "unknown option --verbose=yes");
}

// The moment is optional: an argument after --greyline is taken only when it is one.
TEST(Options, GreylineTakesAnOptionalMoment) {
    std::string error;
    EXPECT_FALSE(parse_options({"m.pdf"}, &error).value().greyline);
    const auto now = parse_options({"--greyline", "m.pdf"}, &error);
    ASSERT_TRUE(now.has_value()) << error;
    EXPECT_TRUE(now->greyline);
    EXPECT_FALSE(now->greyline_time.has_value());
    EXPECT_EQ(now->output, "m.pdf");
    // date -u -d 2027-06-21T12:00Z +%s
    const auto fixed = parse_options({"m.pdf", "--greyline", "2027-06-21T12:00Z"}, &error);
    ASSERT_TRUE(fixed.has_value()) << error;
    EXPECT_EQ(fixed->greyline_time, 1813579200);
    EXPECT_EQ(
        parse_options({"m.pdf", "--greyline=2027-06-21T12:00:30Z"}, &error).value().greyline_time,
        1813579230);
    EXPECT_FALSE(parse_options({"m.pdf", "--greyline=2027-02-30T12:00Z"}, &error).has_value());
    EXPECT_EQ(error,
              "--greyline takes a UTC time written like 2027-06-21T12:00Z, not "
              "2027-02-30T12:00Z");
    EXPECT_FALSE(parse_options({"h.csv", "--list", "--greyline"}, &error).has_value());
    EXPECT_EQ(error, "--greyline is for the map, not for --list");
}

TEST(Options, PaperFollowsTheLocale) {
    const struct {
        const char *lc_all, *lc_paper, *lang, *paper;
    } cases[] = {
        {nullptr, nullptr, nullptr, "a4"},
        {nullptr, nullptr, "en_US.UTF-8", "letter"},
        {nullptr, nullptr, "fr_CA.UTF-8", "letter"},
        {nullptr, nullptr, "en_GB.UTF-8", "a4"},
        {nullptr, "en_US.UTF-8", "de_DE.UTF-8", "letter"},
        {"de_DE.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "a4"},
        {"", "", "es_MX", "letter"},
        {nullptr, nullptr, "C.UTF-8", "a4"},
        {nullptr, nullptr, "POSIX", "a4"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(default_paper(c.lc_all, c.lc_paper, c.lang).name, c.paper)
            << (c.lang ? c.lang : "-");
    }
}

TEST(Options, DatesMustExist) {
    for (const char* good : {"2026-12-22", "2024-02-29", "2000-02-29", "1999-01-31"}) {
        EXPECT_TRUE(valid_date(good)) << good;
    }
    for (const char* bad : {"2026-13-01", "2026-00-10", "2023-02-29", "1900-02-29", "2026-04-31",
                            "2026-1-01", "26-12-22", "2026/12/22", "2026-12-2x", ""}) {
        EXPECT_FALSE(valid_date(bad)) << bad;
    }
}

}  // namespace
