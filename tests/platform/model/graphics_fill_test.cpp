// The fill and the short lines, which take shortcuts, against plain reference walks: every
// fill must paint exactly the 4-connected area a breadth-first walk finds, whatever ran
// before it, and every short line exactly the pixels of the line rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

#include "platform/model/graphics_surface.h"

namespace {

using platform::GraphicsSurface;
using platform::kGraphicsHeight;
using platform::kGraphicsWidth;

using Pixels = std::vector<std::uint8_t>;

Pixels pixels_of(const GraphicsSurface& s) {
    return {s.pixels(), s.pixels() + kGraphicsWidth * kGraphicsHeight};
}

// The area around (x, y) holding no pixel of the border colour, 4-connected, painted in the
// fill colour, one pixel at a time.
void reference_fill(Pixels& p, int x, int y, std::uint8_t border, std::uint8_t fill) {
    if (x < 0 || x >= kGraphicsWidth || y < 0 || y >= kGraphicsHeight) {
        return;
    }
    std::vector<bool> seen(p.size(), false);
    std::deque<std::pair<int, int>> queue = {{x, y}};
    while (!queue.empty()) {
        const auto [px, py] = queue.front();
        queue.pop_front();
        if (px < 0 || px >= kGraphicsWidth || py < 0 || py >= kGraphicsHeight) {
            continue;
        }
        const auto i = static_cast<std::size_t>(py * kGraphicsWidth + px);
        if (seen[i] || p[i] == border) {
            continue;
        }
        seen[i] = true;
        p[i] = fill;
        queue.insert(queue.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
    }
}

// A scene of closed and open outlines in two colours, with patches of the fill colours
// inside them.
void draw_scene(GraphicsSurface& s, unsigned seed) {
    std::srand(seed);
    for (int i = 0; i < 40; ++i) {
        s.set_color(i % 3 == 0 ? 5 : 3);
        const int x = std::rand() % kGraphicsWidth;
        const int y = std::rand() % kGraphicsHeight;
        switch (i % 4) {
            case 0:
                s.circle(x, y, 5 + std::rand() % 120);
                break;
            case 1:
                s.line(x, y, std::rand() % kGraphicsWidth, std::rand() % kGraphicsHeight);
                break;
            case 2:
                s.put_pixel(x, y, 1 + std::rand() % 2);
                break;
            default:
                s.set_fill_color(1 + std::rand() % 6);
                s.fill_ellipse(x, y, 3 + std::rand() % 30, 3 + std::rand() % 30);
                break;
        }
    }
}

struct Fill {
    int x, y;
    std::uint8_t border, fill;
};

void fill_both(GraphicsSurface& s, Pixels& expected, const Fill& f) {
    s.set_fill_color(f.fill);
    s.flood_fill(f.x, f.y, f.border);
    reference_fill(expected, f.x, f.y, f.border, f.fill);
}

TEST(GraphicsFillAgainstReference, RunsOfFillsInEveryOrderPaintTheReferenceAreas) {
    // Runs with one border, which may skip a repeat; a change of border, which reshapes the
    // areas; a fill in the border colour itself; and fills after drawing in between.
    for (unsigned seed = 1; seed <= 3; ++seed) {
        GraphicsSurface s;
        draw_scene(s, seed);
        Pixels expected = pixels_of(s);
        std::srand(seed * 7919);
        for (int i = 0; i < 60; ++i) {
            const std::uint8_t border = i % 13 == 12 ? 5 : 3;
            const std::uint8_t fill = i % 17 == 16 ? border : static_cast<std::uint8_t>(1 + i % 2);
            fill_both(s, expected,
                      {std::rand() % kGraphicsWidth, std::rand() % kGraphicsHeight, border, fill});
            if (i % 11 == 10) {
                s.set_color(2);
                s.line(std::rand() % kGraphicsWidth, std::rand() % kGraphicsHeight,
                       std::rand() % kGraphicsWidth, std::rand() % kGraphicsHeight);
                expected = pixels_of(s);
                ASSERT_EQ(pixels_of(s), expected);
            }
            ASSERT_EQ(pixels_of(s), expected) << "seed " << seed << ", fill " << i;
        }
    }
}

TEST(GraphicsFillAgainstReference, RepeatFillAfterDrawingRepaintsTheNewPixels) {
    GraphicsSurface s;
    s.set_color(3);
    s.circle(200, 200, 50);
    Pixels expected = pixels_of(s);
    fill_both(s, expected, {200, 200, 3, 1});
    // Blue again from the same seed: nothing to do, until something is drawn inside.
    fill_both(s, expected, {200, 200, 3, 1});
    ASSERT_EQ(pixels_of(s), expected);
    const std::array<void (*)(GraphicsSurface&), 5> drawings = {
        [](GraphicsSurface& g) { g.put_pixel(210, 200, 6); },
        [](GraphicsSurface& g) { g.line(180, 190, 220, 195); },
        [](GraphicsSurface& g) { g.fill_ellipse(200, 210, 5, 4); },
        [](GraphicsSurface& g) { g.out_text(180, 200, "AB"); },
        [](GraphicsSurface& g) {
            std::array<std::uint8_t, 4 + 9> image = {2, 0, 2, 0, 7, 7, 7, 7, 0, 7, 7, 7, 7};
            g.put_image(199, 199, image.data());
        },
    };
    for (const auto& draw : drawings) {
        s.set_color(6);
        s.set_fill_color(6);
        draw(s);
        expected = pixels_of(s);
        // Seeded on a pixel still blue, away from what was drawn.
        fill_both(s, expected, {170, 215, 3, 1});
        ASSERT_EQ(pixels_of(s), expected);
    }
}

TEST(GraphicsFillAgainstReference, BlankSurfaceAfterResetOrClearOnly) {
    GraphicsSurface s;
    s.set_color(8);
    s.line(0, 100, 639, 100);
    Pixels expected = pixels_of(s);
    fill_both(s, expected, {5, 5, 8, 8});
    ASSERT_EQ(pixels_of(s), expected);
    s.clear();
    expected = pixels_of(s);
    fill_both(s, expected, {5, 5, 8, 8});
    ASSERT_EQ(pixels_of(s), expected);
    // Filled in colour 0 the surface is blank still, and the next fill covers it whole.
    s.clear();
    expected = pixels_of(s);
    fill_both(s, expected, {5, 5, 8, 0});
    fill_both(s, expected, {600, 400, 8, 4});
    ASSERT_EQ(pixels_of(s), expected);
}

TEST(GraphicsFillAgainstReference, ManyHundredFillsOnOneSurface) {
    // More fills than the painted marks can number before they start over.
    GraphicsSurface s;
    s.set_color(3);
    for (int r = 20; r <= 200; r += 20) {
        s.circle(320, 240, r);
    }
    Pixels expected = pixels_of(s);
    for (int i = 0; i < 700; ++i) {
        // Each ring in turn, in another colour each time, so that no fill is a repeat.
        constexpr std::array<std::uint8_t, 3> colours = {1, 2, 4};
        fill_both(s, expected,
                  {320 + (i % 10) * 20 + 10, 240, 3, colours[static_cast<std::size_t>(i % 3)]});
        if (i % 50 == 0) {
            ASSERT_EQ(pixels_of(s), expected) << i;
        }
    }
    ASSERT_EQ(pixels_of(s), expected);
}

// The line rule, put another way: along the longer axis (x when both are as long), from the
// end with the smaller coordinate there, one pixel per step; across it, the ideal line's
// distance from that end rounded half up, in the line's direction.
std::vector<std::pair<int, int>> reference_line(int x1, int y1, int x2, int y2) {
    std::vector<std::pair<int, int>> pixels;
    const bool along_x = std::abs(x2 - x1) >= std::abs(y2 - y1);
    const int from_major = along_x ? std::min(x1, x2) : std::min(y1, y2);
    const int length = along_x ? std::abs(x2 - x1) : std::abs(y2 - y1);
    const bool first_is_start = along_x ? x1 <= x2 : y1 <= y2;
    const int from_minor = along_x ? (first_is_start ? y1 : y2) : (first_is_start ? x1 : x2);
    const int to_minor = along_x ? (first_is_start ? y2 : y1) : (first_is_start ? x2 : x1);
    const int across = std::abs(to_minor - from_minor);
    const int direction = to_minor >= from_minor ? 1 : -1;
    for (int i = 0; i <= length; ++i) {
        const int shift =
            length == 0 ? 0 : static_cast<int>(std::floor(double(i) * across / length + 0.5));
        const int minor = from_minor + direction * shift;
        pixels.emplace_back(along_x ? from_major + i : minor, along_x ? minor : from_major + i);
    }
    return pixels;
}

// The pixels of colour 3 within 12 of (x, y), where every line below lies.
std::vector<std::pair<int, int>> drawn_near(const GraphicsSurface& s, int x, int y) {
    std::vector<std::pair<int, int>> pixels;
    for (int py = y - 12; py <= y + 12; ++py) {
        for (int px = x - 12; px <= x + 12; ++px) {
            if (s.get_pixel(px, py) == 3) {
                pixels.emplace_back(px, py);
            }
        }
    }
    std::sort(pixels.begin(), pixels.end());
    return pixels;
}

TEST(GraphicsShortLines, EveryShortLineFollowsTheLineRule) {
    // Middle of the surface, and ends at the edges and just beyond them.
    const std::array<std::pair<int, int>, 5> starts = {
        {{300, 200}, {0, 0}, {639, 479}, {3, 476}, {-2, 240}}};
    GraphicsSurface s;
    GraphicsSurface poly;
    for (const auto& [x, y] : starts) {
        for (int dy = -9; dy <= 9; ++dy) {
            for (int dx = -9; dx <= 9; ++dx) {
                std::vector<std::pair<int, int>> expected;
                for (const auto& p : reference_line(x, y, x + dx, y + dy)) {
                    if (p.first >= 0 && p.first < kGraphicsWidth && p.second >= 0 &&
                        p.second < kGraphicsHeight) {
                        expected.push_back(p);
                    }
                }
                std::sort(expected.begin(), expected.end());
                s.clear();
                s.set_color(3);
                s.line(x, y, x + dx, y + dy);
                ASSERT_EQ(drawn_near(s, x, y), expected)
                    << x << "," << y << " by " << dx << "," << dy;
                poly.clear();
                poly.set_color(3);
                poly.move_to(x, y);
                const std::array<platform::PixelPoint, 1> to = {{{x + dx, y + dy}}};
                poly.line_to_each(to);
                ASSERT_EQ(drawn_near(poly, x, y), expected);
                EXPECT_EQ(poly.position_x(), x + dx);
                EXPECT_EQ(poly.position_y(), y + dy);
            }
        }
    }
}

TEST(GraphicsShortLines, PolylineIsLineToEachPointInTurn) {
    const std::array<platform::PixelPoint, 6> points = {
        {{10, 10}, {13, 14}, {13, 14}, {400, 300}, {398, 305}, {-50, 700}}};
    for (const int thickness : {1, 3}) {
        GraphicsSurface one_by_one;
        GraphicsSurface poly;
        for (GraphicsSurface* s : {&one_by_one, &poly}) {
            s->set_color(5);
            s->set_line_thickness(thickness);
            s->move_to(5, 8);
        }
        for (const auto& p : points) {
            one_by_one.line_to(p.x, p.y);
        }
        poly.line_to_each(points);
        EXPECT_EQ(pixels_of(poly), pixels_of(one_by_one)) << thickness;
        EXPECT_EQ(poly.position_x(), -50);
        EXPECT_EQ(poly.position_y(), 700);
    }
}

// Polylines whose steps all stay within four pixels are drawn from one table; each must still
// be the line_to of every point in turn: every step direction, odd and even lengths, more steps
// than are worked out at a time, and a polyline that leaves the surface or takes a longer step
// part of the way.
TEST(GraphicsShortLines, PolylineOfShortStepsIsLineToEachPointInTurn) {
    std::vector<platform::PixelPoint> every_step;
    int x = 300;
    int y = 200;
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            x += dx;
            y += dy;
            every_step.push_back({x, y});
            // Back again, so that the walk stays near its start.
            x -= dx;
            y -= dy;
            every_step.push_back({x, y});
        }
    }
    std::vector<platform::PixelPoint> odd_length(every_step.begin(), every_step.begin() + 37);
    std::vector<platform::PixelPoint> longer_step = every_step;
    longer_step[50] = {longer_step[49].x + 5, longer_step[49].y};
    // Longer than the steps worked out at a time, with a longer step after the first batch.
    std::vector<platform::PixelPoint> many = every_step;
    many.insert(many.end(), every_step.begin(), every_step.end());
    std::vector<platform::PixelPoint> many_longer_step = many;
    many_longer_step[300] = {many_longer_step[299].x, many_longer_step[299].y - 6};
    std::vector<platform::PixelPoint> off_surface;
    for (int k = 0; k < 9; ++k) {
        off_surface.push_back({2 - k, 470 + k});
    }
    const struct {
        const char* name;
        int start_x, start_y;
        std::vector<platform::PixelPoint> points;
    } cases[] = {
        {"every step", 300, 200, every_step},
        {"odd length", 300, 200, odd_length},
        {"a longer step", 300, 200, longer_step},
        {"many steps", 300, 200, many},
        {"many steps, one longer", 300, 200, many_longer_step},
        {"off the surface", 5, 467, off_surface},
        {"from off the surface", -1, 200, {{2, 201}, {4, 203}}},
        {"one point", 300, 200, {{303, 204}}},
    };
    for (const auto& c : cases) {
        GraphicsSurface one_by_one;
        GraphicsSurface poly;
        for (GraphicsSurface* s : {&one_by_one, &poly}) {
            s->set_color(5);
            s->move_to(c.start_x, c.start_y);
        }
        for (const auto& p : c.points) {
            one_by_one.line_to(p.x, p.y);
        }
        poly.line_to_each(c.points);
        EXPECT_EQ(pixels_of(poly), pixels_of(one_by_one)) << c.name;
        EXPECT_EQ(poly.position_x(), c.points.back().x) << c.name;
        EXPECT_EQ(poly.position_y(), c.points.back().y) << c.name;
    }
}

}  // namespace
