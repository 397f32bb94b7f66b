#include "platform/model/graphics_surface.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/colors.h"
#include "platform/headless/png_writer.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

constexpr int kW = kGraphicsWidth;
constexpr int kH = kGraphicsHeight;

using Point = std::pair<int, int>;

struct Box {
    int left, top, right, bottom;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

std::set<Point> lit(const GraphicsSurface& s) {
    std::set<Point> points;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (s.get_pixel(x, y) != 0) {
                points.emplace(x, y);
            }
        }
    }
    return points;
}

std::optional<Box> drawn_box(const GraphicsSurface& s) {
    std::optional<Box> box;
    for (const auto& [x, y] : lit(s)) {
        if (!box) {
            box = Box{x, y, x, y};
        }
        box->left = std::min(box->left, x);
        box->top = std::min(box->top, y);
        box->right = std::max(box->right, x);
        box->bottom = std::max(box->bottom, y);
    }
    return box;
}

int count_color(const GraphicsSurface& s, int color) {
    return static_cast<int>(std::count(s.pixels(), s.pixels() + kW * kH, color));
}

std::vector<std::uint8_t> snapshot(const GraphicsSurface& s) {
    return std::vector<std::uint8_t>(s.pixels(), s.pixels() + kW * kH);
}

// Every pixel gets one of the 16 colours, varying in both directions.
void paint_pattern(GraphicsSurface& s) {
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            s.put_pixel(x, y, (x * 7 + y * 13 + x * y) % 16);
        }
    }
}

// --- pixels ----------------------------------------------------------------------------------

TEST(GraphicsPixels, OutsideTheSurfaceIsIgnoredAndReadsZero) {
    GraphicsSurface s;
    for (const auto& [x, y] :
         std::vector<Point>{{-1, 0}, {0, -1}, {kW, 0}, {0, kH}, {INT_MIN, INT_MAX}}) {
        s.put_pixel(x, y, 9);
        EXPECT_EQ(s.get_pixel(x, y), 0);
    }
    EXPECT_EQ(count_color(s, 0), kW * kH);
    s.put_pixel(kW - 1, kH - 1, 9);
    EXPECT_EQ(s.get_pixel(kW - 1, kH - 1), 9);
    s.put_pixel(3, 4, 16 + 5);  // only the 16 colour numbers exist
    EXPECT_EQ(s.get_pixel(3, 4), 5);
}

TEST(GraphicsPixels, ColourZeroShowsAsTheBackgroundButKeepsItsIndex) {
    GraphicsSurface s;
    s.put_pixel(6, 6, 12);
    s.set_background(8);
    EXPECT_EQ(s.shown_color(5, 5), 8);
    EXPECT_EQ(s.get_pixel(5, 5), 0);
    EXPECT_EQ(s.shown_color(6, 6), 12);

    s.clear();
    EXPECT_EQ(s.get_pixel(6, 6), 0);
    EXPECT_EQ(s.shown_color(6, 6), 8);
    s.reset();
    EXPECT_EQ(s.shown_color(6, 6), 0);
}

TEST(GraphicsPixels, ResetRestoresTheSettingsOfAFreshScreen) {
    GraphicsSurface s;
    s.put_pixel(1, 1, 4);
    s.set_color(3);
    s.set_fill_color(7);
    s.set_line_thickness(3);
    s.set_text_size(2);
    s.set_text_anchor(HorizontalAnchor::centre, VerticalAnchor::bottom);
    s.set_background(8);
    s.move_to(10, 20);
    s.reset();
    EXPECT_EQ(s.get_pixel(1, 1), 0);
    EXPECT_EQ(s.color(), 15);
    EXPECT_EQ(s.fill_color(), 15);
    EXPECT_EQ(s.line_thickness(), 1);
    EXPECT_EQ(s.text_size(), 1);
    EXPECT_EQ(s.horizontal_anchor(), HorizontalAnchor::left);
    EXPECT_EQ(s.vertical_anchor(), VerticalAnchor::top);
    EXPECT_EQ(s.background(), 0);
    EXPECT_EQ(s.position_x(), 0);
    EXPECT_EQ(s.position_y(), 0);
}

TEST(GraphicsPixels, ClearBlanksThePixelsAndHomesThePositionOnly) {
    GraphicsSurface s;
    s.set_color(3);
    s.line(0, 0, 100, 50);
    s.move_to(40, 40);
    s.clear();
    EXPECT_EQ(count_color(s, 0), kW * kH);
    EXPECT_EQ(s.position_x(), 0);
    EXPECT_EQ(s.position_y(), 0);
    EXPECT_EQ(s.color(), 3);
}

// --- lines -----------------------------------------------------------------------------------

struct Segment {
    int x1, y1, x2, y2;
};

// A 1-pixel line: one pixel per step along the major axis, each within half a pixel of the
// ideal line, neighbours touching at least at a corner, both ends included.
void expect_thin_line(const GraphicsSurface& s, const Segment& l) {
    const bool steep = std::abs(l.y2 - l.y1) > std::abs(l.x2 - l.x1);
    const int a1 = steep ? l.y1 : l.x1, b1 = steep ? l.x1 : l.y1;
    const int a2 = steep ? l.y2 : l.x2, b2 = steep ? l.x2 : l.y2;
    std::map<int, std::vector<int>> by_major;
    for (const auto& [x, y] : lit(s)) {
        by_major[steep ? y : x].push_back(steep ? x : y);
    }
    ASSERT_EQ(by_major.size(), static_cast<std::size_t>(std::abs(a2 - a1) + 1));
    std::optional<int> previous;
    for (const auto& [major, minors] : by_major) {
        ASSERT_EQ(minors.size(), 1u) << "major coordinate " << major;
        const int minor = minors.front();
        const double ideal =
            a1 == a2 ? b1 : b1 + static_cast<double>(b2 - b1) * (major - a1) / (a2 - a1);
        EXPECT_LE(std::abs(minor - ideal), 0.5) << "major coordinate " << major;
        if (previous) {
            EXPECT_LE(std::abs(minor - *previous), 1) << "gap at major coordinate " << major;
        }
        previous = minor;
    }
    EXPECT_NE(s.get_pixel(l.x1, l.y1), 0);
    EXPECT_NE(s.get_pixel(l.x2, l.y2), 0);
}

const std::vector<Segment> kSegments = {
    {10, 10, 20, 15},  {20, 15, 10, 10},   {5, 5, 5, 40},        {5, 40, 5, 5},
    {0, 0, 639, 479},  {639, 0, 0, 479},   {100, 100, 130, 100}, {300, 300, 300, 300},
    {50, 60, 53, 200}, {200, 50, 50, 53},  {90, 90, 387, 387},   {90, 387, 387, 90},
    {239, 239, 0, 1},  {10, 200, 11, 201}, {400, 10, 20, 11},
};

TEST(GraphicsLine, IsOnePixelPerStepAndEightConnected) {
    for (const Segment& l : kSegments) {
        SCOPED_TRACE(testing::Message() << l.x1 << "," << l.y1 << " to " << l.x2 << "," << l.y2);
        GraphicsSurface s;
        s.set_color(5);
        s.move_to(7, 8);
        s.line(l.x1, l.y1, l.x2, l.y2);
        expect_thin_line(s, l);
        EXPECT_EQ(count_color(s, 5), static_cast<int>(lit(s).size()));
        EXPECT_EQ(s.position_x(), 7);
        EXPECT_EQ(s.position_y(), 8);
    }
}

TEST(GraphicsLine, ReversedLineCoversTheSamePixels) {
    for (const Segment& l : kSegments) {
        GraphicsSurface forward, backward;
        forward.line(l.x1, l.y1, l.x2, l.y2);
        backward.line(l.x2, l.y2, l.x1, l.y1);
        EXPECT_EQ(lit(forward), lit(backward))
            << l.x1 << "," << l.y1 << " to " << l.x2 << "," << l.y2;
    }
}

TEST(GraphicsLine, ClippedLineKeepsItsVisiblePixels) {
    GraphicsSurface clipped, whole;
    clipped.line(-100, -50, 300, 150);
    // The same line from a point on it inside the surface.
    whole.line(0, 0, 300, 150);
    EXPECT_EQ(lit(clipped), lit(whole));

    GraphicsSurface outside;
    outside.line(-500, -500, -10, -400);
    outside.line(700, 10, 900, 470);
    EXPECT_TRUE(lit(outside).empty());
}

TEST(GraphicsLine, HugeCoordinatesDrawTheVisiblePart) {
    GraphicsSurface diagonal;
    diagonal.line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    std::set<Point> expected;
    for (int k = 0; k < kH; ++k) {
        expected.emplace(k, k);
    }
    EXPECT_EQ(lit(diagonal), expected);

    GraphicsSurface row;
    row.set_line_thickness(3);
    row.line(INT_MIN, 100, INT_MAX, 100);
    EXPECT_EQ(count_color(row, 15), 3 * kW);
    EXPECT_EQ(drawn_box(row), (Box{0, 99, kW - 1, 101}));
}

TEST(GraphicsLine, ThickLineIsTheThinLineWidenedAcrossItsMajorDirection) {
    for (const Segment& l : std::vector<Segment>{{20, 100, 300, 180},
                                                 {300, 180, 20, 100},
                                                 {100, 20, 150, 400},
                                                 {239, 449, 239, 29},
                                                 {30, 200, 400, 200},
                                                 {90, 387, 387, 90}}) {
        SCOPED_TRACE(testing::Message() << l.x1 << "," << l.y1 << " to " << l.x2 << "," << l.y2);
        GraphicsSurface thin, thick;
        thin.line(l.x1, l.y1, l.x2, l.y2);
        thick.set_line_thickness(3);
        thick.line(l.x1, l.y1, l.x2, l.y2);
        const bool steep = std::abs(l.y2 - l.y1) > std::abs(l.x2 - l.x1);
        std::set<Point> expected;
        for (const auto& [x, y] : lit(thin)) {
            for (const int d : {-1, 0, 1}) {
                expected.emplace(steep ? x + d : x, steep ? y : y + d);
            }
        }
        EXPECT_EQ(lit(thick), expected);
        EXPECT_EQ(lit(thick).size(), 3 * lit(thin).size());
    }
}

TEST(GraphicsLine, LineToDrawsFromThePositionAndMovesThere) {
    GraphicsSurface path, separate;
    path.set_line_thickness(3);
    separate.set_line_thickness(3);
    path.move_to(10, 10);
    path.line_to(50, 30);
    path.line_to(60, 200);
    EXPECT_EQ(path.position_x(), 60);
    EXPECT_EQ(path.position_y(), 200);
    separate.line(10, 10, 50, 30);
    separate.line(50, 30, 60, 200);
    EXPECT_EQ(lit(path), lit(separate));
}

// --- circles and ellipses -------------------------------------------------------------------

TEST(GraphicsCircle, OutlineLiesOnTheRadiusAndIsSymmetric) {
    for (const int r : {0, 1, 2, 3, 4, 7, 10, 50, 199, 210}) {
        SCOPED_TRACE(testing::Message() << "radius " << r);
        GraphicsSurface s;
        s.circle(320, 240, r);
        const std::set<Point> points = lit(s);
        ASSERT_FALSE(points.empty());
        for (const auto& [x, y] : points) {
            const int dx = x - 320, dy = y - 240;
            EXPECT_LT(std::abs(std::hypot(dx, dy) - r), 0.5) << dx << "," << dy;
            for (const Point& mirror : {Point{dy, dx}, Point{-dx, dy}, Point{dx, -dy}}) {
                EXPECT_TRUE(points.count({320 + mirror.first, 240 + mirror.second}))
                    << "no mirror of " << dx << "," << dy;
            }
        }
        for (const Point& axis : {Point{r, 0}, Point{-r, 0}, Point{0, r}, Point{0, -r}}) {
            EXPECT_TRUE(points.count({320 + axis.first, 240 + axis.second}));
        }
    }
}

TEST(GraphicsCircle, MidpointRuleTakesTheInnerPixelWhenTheMidpointIsOutside) {
    // Radius 6: at x = 4 the midpoint (4, 4.5) lies just outside the circle, so the outline
    // steps in to (4, 4) rather than staying at (4, 5).
    const std::array<std::string, 13> expected = {
        "....#####....", "...#.....#...", "..#.......#..", ".#.........#.", "#...........#",
        "#...........#", "#...........#", "#...........#", "#...........#", ".#.........#.",
        "..#.......#..", "...#.....#...", "....#####....",
    };
    GraphicsSurface s;
    s.circle(20, 20, 6);
    std::set<Point> points;
    for (int row = 0; row < 13; ++row) {
        for (int col = 0; col < 13; ++col) {
            if (expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] == '#') {
                points.emplace(14 + col, 14 + row);
            }
        }
    }
    EXPECT_EQ(lit(s), points);
}

struct CircleCase {
    int x, y, r;
};

const std::vector<CircleCase> kCircles = {
    {320, 240, 1},   {320, 240, 2},   {320, 240, 3}, {320, 240, 6},   {100, 100, 17},
    {239, 239, 199}, {239, 239, 210}, {0, 0, 30},    {639, 479, 100}, {320, 0, 300},
};

TEST(GraphicsCircle, FillInsideNeverEscapes) {
    for (const CircleCase& c : kCircles) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " r " << c.r);
        GraphicsSurface s;
        s.set_color(3);
        s.circle(c.x, c.y, c.r);
        s.set_fill_color(7);
        s.flood_fill(c.x, c.y, 3);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const double d = std::hypot(x - c.x, y - c.y);
                if (d >= c.r + 1) {
                    ASSERT_EQ(s.get_pixel(x, y), 0) << x << "," << y;
                } else if (d <= c.r - 1) {
                    ASSERT_EQ(s.get_pixel(x, y), 7) << x << "," << y;
                }
            }
        }
    }
}

TEST(GraphicsCircle, FillOutsideNeverEnters) {
    for (const CircleCase& c : kCircles) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " r " << c.r);
        GraphicsSurface s;
        s.set_color(3);
        s.circle(c.x, c.y, c.r);
        s.set_fill_color(7);
        // A seed outside the circle: the corner farthest from its centre.
        const int sx = c.x < kW / 2 ? kW - 1 : 0;
        const int sy = c.y < kH / 2 ? kH - 1 : 0;
        s.flood_fill(sx, sy, 3);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const double d = std::hypot(x - c.x, y - c.y);
                if (d <= c.r - 1) {
                    ASSERT_EQ(s.get_pixel(x, y), 0) << x << "," << y;
                } else if (d >= c.r + 1) {
                    ASSERT_EQ(s.get_pixel(x, y), 7) << x << "," << y;
                }
            }
        }
    }
}

TEST(GraphicsCircle, CompassRingFillsOnlyBetweenItsEdges) {
    GraphicsSurface s;
    s.set_fill_color(8);
    s.flood_fill(0, 0, 8);
    s.set_color(0);
    s.circle(239, 239, 210);
    s.circle(239, 239, 200);
    s.set_fill_color(7);
    s.flood_fill(239, 239 - 201, 0);
    EXPECT_EQ(s.get_pixel(239, 29), 0);
    EXPECT_EQ(s.get_pixel(239, 33), 7);
    EXPECT_EQ(s.get_pixel(239, 39), 0);
    EXPECT_EQ(s.get_pixel(239 + 205, 239), 7);
    EXPECT_EQ(s.get_pixel(239, 239), 8);
    EXPECT_EQ(s.get_pixel(0, 0), 8);
    EXPECT_EQ(s.get_pixel(kW - 1, kH - 1), 8);
}

TEST(GraphicsCircle, HugeCirclesDrawOnlyTheirVisibleArc) {
    GraphicsSurface s;
    s.circle(320, 240, -5);
    s.circle(320, 240, INT_MAX);  // the whole surface lies inside it
    s.circle(INT_MIN, INT_MIN, 100);
    EXPECT_TRUE(lit(s).empty());

    // Its leftmost point is (0, 240); over 480 rows the arc bends by far less than a pixel.
    s.circle(INT_MAX, 240, INT_MAX);
    std::set<Point> column;
    for (int y = 0; y < kH; ++y) {
        column.emplace(0, y);
    }
    EXPECT_EQ(lit(s), column);

    GraphicsSurface low;
    low.circle(320, -100000, 100240);
    EXPECT_NE(low.get_pixel(320, 240), 0);
    EXPECT_EQ(low.get_pixel(320, 241), 0);
    EXPECT_EQ(low.get_pixel(320, 239), 0);
}

TEST(GraphicsEllipse, UnitRadiiGiveAFivePixelDot) {
    GraphicsSurface s;
    s.set_color(14);
    s.set_fill_color(4);
    s.fill_ellipse(100, 50, 1, 1);
    EXPECT_EQ(lit(s), (std::set<Point>{{100, 50}, {99, 50}, {101, 50}, {100, 49}, {100, 51}}));
    EXPECT_EQ(s.get_pixel(100, 50), 4);
    EXPECT_EQ(count_color(s, 14), 4);
}

TEST(GraphicsEllipse, FillsTheEllipseInsideAClosedOutline) {
    GraphicsSurface s;
    s.set_color(14);
    s.set_fill_color(4);
    s.fill_ellipse(300, 200, 20, 10);
    int inside = 0;
    for (int dy = -12; dy <= 12; ++dy) {
        for (int dx = -22; dx <= 22; ++dx) {
            const bool in = dx * dx * 100 + dy * dy * 400 <= 400 * 100;
            inside += in;
            EXPECT_EQ(s.get_pixel(300 + dx, 200 + dy) != 0, in) << dx << "," << dy;
        }
    }
    EXPECT_EQ(static_cast<int>(lit(s).size()), inside);
    EXPECT_EQ(s.get_pixel(320, 200), 14);
    EXPECT_EQ(s.get_pixel(300, 190), 14);
    EXPECT_EQ(s.get_pixel(300, 200), 4);
    // The outline keeps a fill from outside away from the inside.
    const int filled_inside = count_color(s, 4);
    s.set_fill_color(2);
    s.flood_fill(0, 0, 14);
    EXPECT_EQ(count_color(s, 4), filled_inside);
}

TEST(GraphicsEllipse, FlatAndNegativeRadii) {
    struct Case {
        int rx, ry;
        std::size_t pixels;
    };
    for (const Case& c :
         std::vector<Case>{{0, 3, 7}, {3, 0, 7}, {0, 0, 1}, {-1, 4, 0}, {4, -1, 0}}) {
        GraphicsSurface s;
        s.fill_ellipse(50, 50, c.rx, c.ry);
        EXPECT_EQ(lit(s).size(), c.pixels) << c.rx << " x " << c.ry;
    }
}

TEST(GraphicsEllipse, HugeRadiiCoverTheWholeSurface) {
    GraphicsSurface s;
    s.set_fill_color(6);
    s.fill_ellipse(320, 240, INT_MAX, INT_MAX);
    EXPECT_EQ(count_color(s, 6), kW * kH);
}

// --- flood fill ------------------------------------------------------------------------------

TEST(GraphicsFloodFill, EmptyScreenFillsWholeFromAnySeed) {
    for (const Point& seed :
         std::vector<Point>{{0, 0}, {kW - 1, kH - 1}, {0, kH - 1}, {320, 240}}) {
        GraphicsSurface s;
        s.set_fill_color(8);
        // The border colour may be the fill colour itself, as when the screen is opened.
        s.flood_fill(seed.first, seed.second, 8);
        EXPECT_EQ(count_color(s, 8), kW * kH) << seed.first << "," << seed.second;
    }
}

TEST(GraphicsFloodFill, PassesAOnePixelGap) {
    // A wall across the surface, upright or lying, with or without a one-pixel hole.
    for (const bool upright : {true, false}) {
        for (const bool gap : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << (upright ? "upright" : "lying") << (gap ? " with gap" : " closed"));
            GraphicsSurface s;
            s.set_color(3);
            if (upright) {
                s.line(100, 0, 100, kH - 1);
                s.put_pixel(100, gap ? 200 : -1, 0);
            } else {
                s.line(0, 100, kW - 1, 100);
                s.put_pixel(gap ? 300 : -1, 100, 0);
            }
            const int wall = upright ? kH : kW;
            const int near_side = upright ? 100 * kH : 100 * kW;
            s.set_fill_color(5);
            s.flood_fill(0, 0, 3);
            EXPECT_EQ(s.get_pixel(kW - 1, kH - 1), gap ? 5 : 0);
            EXPECT_EQ(count_color(s, 5), gap ? kW * kH - (wall - 1) : near_side);
        }
    }
}

TEST(GraphicsFloodFill, DoesNotPassAGapThatIsOnlyDiagonal) {
    GraphicsSurface s;
    s.set_color(3);
    s.line(100, 0, 100, 200);
    s.line(101, 201, 101, kH - 1);
    s.set_fill_color(5);
    s.flood_fill(0, 0, 3);
    EXPECT_EQ(s.get_pixel(100, kH - 1), 5);
    EXPECT_EQ(s.get_pixel(101, 0), 0);
    EXPECT_EQ(s.get_pixel(kW - 1, 0), 0);
    EXPECT_EQ(count_color(s, 5), 100 * 201 + 101 * (kH - 201));

    // The same with a slanted 1-pixel line from edge to edge.
    GraphicsSurface slant;
    slant.set_color(3);
    slant.line(100, 0, 579, kH - 1);
    slant.set_fill_color(5);
    slant.flood_fill(0, kH - 1, 3);
    EXPECT_EQ(slant.get_pixel(kW - 1, 0), 0);
    EXPECT_EQ(slant.get_pixel(0, 0), 5);
}

TEST(GraphicsFloodFill, FollowsAWindingPassage) {
    // Walls hanging from the top and standing on the bottom in turn: the fill has to run
    // down and up again through every turn.
    GraphicsSurface s;
    s.set_color(3);
    int wall = 0;
    for (int x = 20, k = 0; x < kW; x += 20, ++k) {
        if (k % 2 == 0) {
            s.line(x, 0, x, kH - 21);
        } else {
            s.line(x, 20, x, kH - 1);
        }
        wall += kH - 20;
    }
    s.set_fill_color(5);
    s.flood_fill(0, 0, 3);
    EXPECT_EQ(count_color(s, 5), kW * kH - wall);
    EXPECT_EQ(count_color(s, 0), 0);
}

TEST(GraphicsFloodFill, StopsExactlyAtTheBorderAndPaintsOverOtherColours) {
    GraphicsSurface s;
    paint_pattern(s);
    // A frame of colour 3 with no colour 3 left inside.
    for (int y = 101; y < 200; ++y) {
        for (int x = 101; x < 200; ++x) {
            if (s.get_pixel(x, y) == 3) {
                s.put_pixel(x, y, 0);
            }
        }
    }
    s.set_color(3);
    s.line(100, 100, 200, 100);
    s.line(200, 100, 200, 200);
    s.line(200, 200, 100, 200);
    s.line(100, 200, 100, 100);
    const auto before = snapshot(s);
    s.set_fill_color(5);
    s.flood_fill(150, 150, 3);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool inside = x > 100 && x < 200 && y > 100 && y < 200;
            const int expected = inside ? 5 : before[static_cast<std::size_t>(y * kW + x)];
            ASSERT_EQ(s.get_pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(GraphicsFloodFill, FillColourAlreadyInsideDoesNotStopIt) {
    GraphicsSurface s;
    s.set_color(3);
    s.line(100, 100, 200, 100);
    s.line(200, 100, 200, 200);
    s.line(200, 200, 100, 200);
    s.line(100, 200, 100, 100);
    // A wall of the fill colour across the inside and a ring of it around the seed.
    s.set_color(5);
    s.line(101, 150, 199, 150);
    s.circle(130, 120, 5);
    s.set_fill_color(5);
    s.flood_fill(130, 120, 3);
    EXPECT_EQ(count_color(s, 5), 99 * 99);
    EXPECT_EQ(s.get_pixel(150, 190), 5);
    EXPECT_EQ(s.get_pixel(50, 50), 0);
}

TEST(GraphicsFloodFill, SeedOnTheBorderOrOffTheSurfaceChangesNothing) {
    GraphicsSurface s;
    s.set_color(3);
    s.circle(100, 100, 20);
    s.set_fill_color(5);
    const auto before = snapshot(s);
    for (const Point& seed :
         std::vector<Point>{{120, 100}, {-1, 0}, {0, -1}, {kW, 5}, {5, kH}, {INT_MIN, INT_MAX}}) {
        s.flood_fill(seed.first, seed.second, 3);
        EXPECT_EQ(snapshot(s), before) << seed.first << "," << seed.second;
    }
}

// --- text ------------------------------------------------------------------------------------

TEST(GraphicsFont, GlyphsAreTheAsciiShapes) {
    // N: two uprights joined by a falling diagonal, bit 7 leftmost, blank bottom row.
    EXPECT_EQ(glyph8x8('N'),
              (std::array<std::uint8_t, 8>{0xC6, 0xE6, 0xF6, 0xDE, 0xCE, 0xC6, 0xC6, 0x00}));
    EXPECT_EQ(glyph8x8('|'),
              (std::array<std::uint8_t, 8>{0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x00}));
    const std::array<std::uint8_t, 8> blank{};
    EXPECT_EQ(glyph8x8(' '), blank);
    for (int ch = 33; ch <= 126; ++ch) {
        EXPECT_NE(glyph8x8(static_cast<unsigned char>(ch)), blank) << ch;
    }
    for (const int ch : {0, 10, 31, 127, 128, 200, 255}) {
        EXPECT_EQ(glyph8x8(static_cast<unsigned char>(ch)), blank) << ch;
    }
}

// Every pixel of the cell at (left, top) that lies on the surface: the glyph's bits magnified,
// in colour on and otherwise the colour off.
void expect_glyph(const GraphicsSurface& s, unsigned char ch, int left, int top, int size, int on,
                  int off) {
    const auto& glyph = glyph8x8(ch);
    for (int y = top; y < top + 8 * size; ++y) {
        for (int x = left; x < left + 8 * size; ++x) {
            if (x < 0 || y < 0 || x >= kW || y >= kH) {
                continue;
            }
            const int row = (y - top) / size, col = (x - left) / size;
            const bool set = (glyph[static_cast<std::size_t>(row)] >> (7 - col)) & 1;
            ASSERT_EQ(s.get_pixel(x, y), set ? on : off) << "pixel " << x << "," << y;
        }
    }
}

TEST(GraphicsText, DrawsOnlyTheStrokesMagnified) {
    for (const int size : {1, 2, 3}) {
        GraphicsSurface s;
        s.set_fill_color(4);
        s.flood_fill(0, 0, 15);
        s.set_color(14);
        s.set_text_size(size);
        s.out_text(100, 60, "N@g");
        for (int i = 0; i < 3; ++i) {
            expect_glyph(s, static_cast<unsigned char>("N@g"[i]), 100 + 8 * size * i, 60, size, 14,
                         4);
        }
        EXPECT_EQ(s.text_height(), 8 * size);
    }
}

TEST(GraphicsText, CompassLetterEndsAboveTheRing) {
    GraphicsSurface s;
    s.set_color(3);
    s.set_text_size(2);
    s.out_text(232, 12, "N");
    EXPECT_EQ(s.text_height(), 16);  // the cell ends at row 27
    EXPECT_EQ(drawn_box(s), (Box{232, 12, 245, 25}));
}

TEST(GraphicsText, AnchorsPlaceTheTextBox) {
    // "NN" is 16 x 8 at size 1 and 32 x 16 at size 2; its strokes leave the last column and
    // the last row of each cell blank.
    struct Case {
        HorizontalAnchor h;
        VerticalAnchor v;
        int size, left, top;
    };
    using H = HorizontalAnchor;
    using V = VerticalAnchor;
    const std::vector<Case> cases = {
        {H::left, V::top, 1, 300, 200},      {H::centre, V::top, 1, 292, 200},
        {H::right, V::top, 1, 284, 200},     {H::left, V::centre, 1, 300, 196},
        {H::centre, V::centre, 1, 292, 196}, {H::right, V::centre, 1, 284, 196},
        {H::left, V::bottom, 1, 300, 192},   {H::centre, V::bottom, 1, 292, 192},
        {H::right, V::bottom, 1, 284, 192},  {H::left, V::top, 2, 300, 200},
        {H::centre, V::top, 2, 284, 200},    {H::right, V::top, 2, 268, 200},
        {H::left, V::centre, 2, 300, 192},   {H::centre, V::centre, 2, 284, 192},
        {H::right, V::centre, 2, 268, 192},  {H::left, V::bottom, 2, 300, 184},
        {H::centre, V::bottom, 2, 284, 184}, {H::right, V::bottom, 2, 268, 184},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anchor " << static_cast<int>(c.h) << ","
                                        << static_cast<int>(c.v) << " size " << c.size);
        GraphicsSurface s;
        s.set_text_size(c.size);
        s.set_text_anchor(c.h, c.v);
        s.out_text(300, 200, "NN");
        EXPECT_EQ(drawn_box(s),
                  (Box{c.left, c.top, c.left + 15 * c.size - 1, c.top + 7 * c.size - 1}));
        expect_glyph(s, 'N', c.left, c.top, c.size, 15, 0);
        expect_glyph(s, 'N', c.left + 8 * c.size, c.top, c.size, 15, 0);
    }
}

TEST(GraphicsText, CharactersWithoutGlyphTakeTheirCell) {
    GraphicsSurface with_control, with_space;
    with_control.set_text_anchor(HorizontalAnchor::right, VerticalAnchor::top);
    with_space.set_text_anchor(HorizontalAnchor::right, VerticalAnchor::top);
    with_control.out_text(200, 50, "\x01N\x7f\xe9");
    with_space.out_text(200, 50, " N  ");
    EXPECT_EQ(lit(with_control), lit(with_space));
    EXPECT_EQ(drawn_box(with_control), (Box{176, 50, 182, 56}));
}

TEST(GraphicsText, WidthIsEightPixelsPerCharacterAndSize) {
    struct Case {
        std::string text;
        int size, width;
    };
    for (const Case& c : std::vector<Case>{{"", 1, 0},
                                           {"N", 1, 8},
                                           {"Q3VEX", 2, 80},
                                           {"short path communication", 1, 192},
                                           {"360", 0, 24},
                                           {"360", -4, 24}}) {
        GraphicsSurface s;
        s.set_text_size(c.size);
        EXPECT_EQ(s.text_width(c.text), c.width) << c.text << " size " << c.size;
    }
}

TEST(GraphicsText, TextAtTheEdgesIsClipped) {
    struct Case {
        int x, y, size;
    };
    for (const Case& c : std::vector<Case>{{-4, -4, 1}, {-9, 3, 2}, {636, 476, 1}, {630, 470, 2}}) {
        GraphicsSurface s;
        s.set_text_size(c.size);
        s.out_text(c.x, c.y, "NW");
        expect_glyph(s, 'N', c.x, c.y, c.size, 15, 0);
        expect_glyph(s, 'W', c.x + 8 * c.size, c.y, c.size, 15, 0);
    }
}

TEST(GraphicsText, AbsurdPositionsSizesAndLengthsAreHarmless) {
    GraphicsSurface s;
    s.set_text_size(INT_MAX);
    EXPECT_GT(s.text_height(), 0);
    const std::string long_text(100000, 'W');
    EXPECT_GT(s.text_width(long_text), 0);
    s.set_text_anchor(HorizontalAnchor::right, VerticalAnchor::bottom);
    s.out_text(INT_MIN, INT_MIN, long_text);
    s.out_text(INT_MAX, INT_MAX, long_text);
    EXPECT_TRUE(lit(s).empty());
    // A long text from far left still reaches across the surface.
    s.set_text_anchor(HorizontalAnchor::left, VerticalAnchor::top);
    s.set_text_size(1);
    s.out_text(-8 * 50000, 0, long_text);
    for (int i = 0; i < kW / 8; ++i) {
        expect_glyph(s, 'W', 8 * i, 0, 1, 15, 0);
    }
}

// --- image capture ---------------------------------------------------------------------------

TEST(GraphicsImage, SizeIsAHeaderAndOneBytePerPixel) {
    struct Case {
        int left, top, right, bottom;
        std::size_t bytes;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 639, 59, 38404},
                                           {0, 0, 0, 0, 5},
                                           {10, 20, 19, 24, 54},
                                           {0, 0, 639, 479, 4 + 640 * 480},
                                           {-5, -5, 4, 4, 104},
                                           {5, 5, 4, 5, 0},
                                           {5, 5, 5, 4, 0},
                                           {INT_MIN, 0, INT_MAX, 0, 0}}) {
        EXPECT_EQ(GraphicsSurface::image_size(c.left, c.top, c.right, c.bottom), c.bytes)
            << c.left << "," << c.top << " " << c.right << "," << c.bottom;
    }
}

TEST(GraphicsImage, CaptureStartsWithWidthAndHeightLessOne) {
    GraphicsSurface s;
    paint_pattern(s);
    std::vector<std::uint8_t> strip(GraphicsSurface::image_size(0, 59, 639, 118));
    s.get_image(0, 59, 639, 118, strip.data());
    EXPECT_EQ(strip[0], 0x7F);  // 639
    EXPECT_EQ(strip[1], 0x02);
    EXPECT_EQ(strip[2], 59);
    EXPECT_EQ(strip[3], 0);
    EXPECT_EQ(strip[4], s.get_pixel(0, 59));
    EXPECT_EQ(strip[4 + 640 + 5], s.get_pixel(5, 60));
    EXPECT_EQ(strip.back(), s.get_pixel(639, 118));
}

TEST(GraphicsImage, PasteRestoresTheRectangleAnywhereAndClipped) {
    GraphicsSurface source;
    paint_pattern(source);
    const int left = 10, top = 20, right = 109, bottom = 79;
    std::vector<std::uint8_t> image(GraphicsSurface::image_size(left, top, right, bottom));
    source.get_image(left, top, right, bottom, image.data());

    for (const Point& at : std::vector<Point>{
             {10, 20}, {400, 300}, {600, 450}, {-30, -20}, {-200, 0}, {INT_MAX, INT_MIN}}) {
        SCOPED_TRACE(testing::Message() << "pasted at " << at.first << "," << at.second);
        GraphicsSurface s;
        s.put_image(at.first, at.second, image.data());
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const std::int64_t dx = std::int64_t{x} - at.first;
                const std::int64_t dy = std::int64_t{y} - at.second;
                const bool covered = dx >= 0 && dx <= right - left && dy >= 0 && dy <= bottom - top;
                const int expected = covered ? source.get_pixel(left + static_cast<int>(dx),
                                                                top + static_cast<int>(dy))
                                             : 0;
                ASSERT_EQ(s.get_pixel(x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(GraphicsImage, CaptureBeyondTheEdgeReadsZero) {
    GraphicsSurface s;
    paint_pattern(s);
    std::vector<std::uint8_t> image(GraphicsSurface::image_size(-2, -2, 1, 1));
    ASSERT_EQ(image.size(), 4u + 16u);
    s.get_image(-2, -2, 1, 1, image.data());
    for (int y = -2; y <= 1; ++y) {
        for (int x = -2; x <= 1; ++x) {
            EXPECT_EQ(image[static_cast<std::size_t>(4 + (y + 2) * 4 + (x + 2))], s.get_pixel(x, y))
                << x << "," << y;
        }
    }
}

TEST(GraphicsImage, EightStripsCarryTheMapThroughOneBuffer) {
    GraphicsSurface map;
    paint_pattern(map);
    const int h = map.max_y() / 8;
    const std::size_t block = GraphicsSurface::image_size(0, 0, map.max_x(), h);
    std::vector<std::uint8_t> file;
    std::vector<std::uint8_t> buffer(block);
    for (int i = 0; i < 8; ++i) {
        map.get_image(0, h * i, map.max_x(), h * (i + 1), buffer.data());
        file.insert(file.end(), buffer.begin(), buffer.end());
    }

    GraphicsSurface shown;
    shown.set_background(8);
    shown.clear();
    for (std::size_t i = 0; i < 8; ++i) {
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(i * block), block, buffer.begin());
        shown.put_image(0, h * static_cast<int>(i), buffer.data());
    }
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            ASSERT_EQ(shown.get_pixel(x, y), y <= 8 * h ? map.get_pixel(x, y) : 0) << x << "," << y;
        }
    }
    EXPECT_EQ(shown.shown_color(0, 479), 8);
}

// --- PNG -------------------------------------------------------------------------------------

struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

// The chunks of a PNG file, each checked against its CRC.
std::vector<Chunk> read_chunks(const std::string& bytes) {
    std::vector<Chunk> chunks;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = be32(p + at);
        if (at + 12 + length > bytes.size()) {
            ADD_FAILURE() << "chunk runs past the end of the file";
            break;
        }
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), p + at + 4, length + 4);
        EXPECT_EQ(be32(p + at + 8 + length), static_cast<std::uint32_t>(crc));
        chunks.push_back({std::string(bytes, at + 4, 4),
                          std::vector<std::uint8_t>(p + at + 8, p + at + 8 + length)});
        at += 12 + length;
    }
    EXPECT_EQ(at, bytes.size());
    return chunks;
}

TEST(GraphicsPng, FrameShowsTheBackgroundForColourZero) {
    const std::filesystem::path dir = TALVOREN_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "graphics_surface_frame.png").string();

    GraphicsSurface s;
    s.set_background(8);
    s.put_pixel(10, 20, 14);
    s.put_pixel(639, 479, 1);
    ASSERT_TRUE(write_png(s, path));

    const std::string bytes = testing_support::read_file(path);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const std::vector<Chunk> chunks = read_chunks(bytes);
    ASSERT_GE(chunks.size(), 4u);
    ASSERT_EQ(chunks.front().type, "IHDR");
    ASSERT_EQ(chunks.front().data.size(), 13u);
    EXPECT_EQ(be32(chunks.front().data.data()), 640u);
    EXPECT_EQ(be32(chunks.front().data.data() + 4), 480u);
    EXPECT_EQ(chunks.front().data[8], 8);  // bit depth
    EXPECT_EQ(chunks.front().data[9], 3);  // indexed colour
    EXPECT_EQ(chunks.back().type, "IEND");

    std::vector<std::uint8_t> palette, packed;
    for (const Chunk& c : chunks) {
        if (c.type == "PLTE") {
            palette = c.data;
        } else if (c.type == "IDAT") {
            packed.insert(packed.end(), c.data.begin(), c.data.end());
        }
    }
    std::vector<std::uint8_t> raw(480 * 641);
    uLongf raw_size = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &raw_size, packed.data(), packed.size()), Z_OK);
    ASSERT_EQ(raw_size, raw.size());
    const auto shown = [&](int x, int y) {
        const std::size_t row = static_cast<std::size_t>(y) * 641;
        EXPECT_EQ(raw[row], 0) << "row filter";
        const std::size_t index = raw[row + 1 + static_cast<std::size_t>(x)];
        EXPECT_LT(index * 3 + 2, palette.size());
        return Rgb{palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]};
    };
    const auto same = [](Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    EXPECT_TRUE(same(shown(0, 0), kPalette[8]));
    EXPECT_TRUE(same(shown(10, 20), kPalette[14]));
    EXPECT_TRUE(same(shown(639, 479), kPalette[1]));
    EXPECT_TRUE(same(shown(11, 20), kPalette[8]));
}

TEST(GraphicsPng, UnwritablePathOrBadPictureFails) {
    GraphicsSurface s;
    EXPECT_FALSE(write_png(s, "/nonexistent-talvoren-dir/frame.png"));
    testing_support::TempDir dir;
    const std::vector<std::uint8_t> pixels = {0, 1, 2, 3};
    EXPECT_TRUE(write_indexed_png("ok.png", 2, 2, pixels, kPalette));
    EXPECT_FALSE(write_indexed_png("index.png", 2, 2, pixels, std::span(kPalette).first(3)));
    EXPECT_FALSE(write_indexed_png("size.png", 3, 2, pixels, kPalette));
    EXPECT_FALSE(write_indexed_png("empty.png", 0, 0, {}, kPalette));
}

}  // namespace
}  // namespace platform
