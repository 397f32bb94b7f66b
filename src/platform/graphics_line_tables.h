// The pixels of lines as the graphics surface walks them, and the tables of the short ones
// worked out from that walk at compile time. Only graphics_surface.cpp uses them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

#include "graphics_surface.h"

namespace platform::line_tables {

// A line as it is walked: from the end with the smaller coordinate along the major axis (x
// after the swap of a steep line's axes), one pixel per step, the minor offset of step k being
// (2 k rise + run) / (2 run) rounded down, in the direction step_y.
template <typename T>
struct LineWalk {
    bool steep;
    T x1, y1, x2, y2;
    T run, rise, step_y;
};

template <typename T>
constexpr LineWalk<T> line_walk(T x1, T y1, T x2, T y2) {
    const auto magnitude = [](T v) { return v < 0 ? -v : v; };
    const bool steep = magnitude(y2 - y1) > magnitude(x2 - x1);
    if (steep) {
        std::swap(x1, y1);
        std::swap(x2, y2);
    }
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    return {steep, x1, y1, x2, y2, x2 - x1, magnitude(y2 - y1), T{y2 >= y1 ? 1 : -1}};
}

// The pixels of the short lines, as offsets in the pixel array from their first end, worked
// out at compile time with the very walk of thin_line: lines up to Reach pixels apart on both
// axes, the shorter ones repeating their last pixel, so that every line of a table is
// Reach + 1 stores.
template <int Reach>
struct ShortLines {
    static constexpr int kSide = 2 * Reach + 1;
    std::array<std::array<int, Reach + 1>, kSide * kSide> offsets{};

    const std::array<int, Reach + 1>& of(int dx, int dy) const {
        return offsets[static_cast<std::size_t>((dy + Reach) * kSide + dx + Reach)];
    }
};

template <int Reach>
constexpr ShortLines<Reach> make_short_lines() {
    ShortLines<Reach> lines{};
    for (int dy = -Reach; dy <= Reach; ++dy) {
        for (int dx = -Reach; dx <= Reach; ++dx) {
            const LineWalk<int> w = line_walk(0, 0, dx, dy);
            auto& line = lines.offsets[static_cast<std::size_t>(
                (dy + Reach) * ShortLines<Reach>::kSide + dx + Reach)];
            for (int k = 0; k <= Reach; ++k) {
                const int along = k < w.run ? k : w.run;
                const int offset = w.run == 0 ? 0 : (2 * along * w.rise + w.run) / (2 * w.run);
                const int major = w.x1 + along;
                const int minor = w.y1 + w.step_y * offset;
                const int px = w.steep ? minor : major;
                const int py = w.steep ? major : minor;
                line[static_cast<std::size_t>(k)] = py * kGraphicsWidth + px;
            }
        }
    }
    return lines;
}
// Most outline steps reach three pixels at most; the rest of the short ones seven.
inline constexpr int kShortLineReach = 7;
inline constexpr ShortLines<3> kShorterLines = make_short_lines<3>();
inline constexpr ShortLines<kShortLineReach> kShortLines = make_short_lines<kShortLineReach>();
// The steps of a polyline around the map, a degree of bearing apart, reach four pixels. Each
// step's table holds the pixels of its line but the one it starts on, which the step before
// has drawn, as offsets from that pixel; the shorter ones repeat the pixel they end on.
inline constexpr int kPolylineReach = 4;
struct PolylineSteps {
    static constexpr int kSide = 2 * kPolylineReach + 1;
    std::array<std::array<int, kPolylineReach>, kSide * kSide> offsets{};

    const std::array<int, kPolylineReach>& of(int dx, int dy) const {
        return offsets[static_cast<std::size_t>((dy + kPolylineReach) * kSide + dx +
                                                kPolylineReach)];
    }
};

constexpr PolylineSteps make_polyline_steps() {
    PolylineSteps steps{};
    for (int dy = -kPolylineReach; dy <= kPolylineReach; ++dy) {
        for (int dx = -kPolylineReach; dx <= kPolylineReach; ++dx) {
            const LineWalk<int> w = line_walk(0, 0, dx, dy);
            auto& step = steps.offsets[static_cast<std::size_t>(
                (dy + kPolylineReach) * PolylineSteps::kSide + dx + kPolylineReach)];
            const int end = dy * kGraphicsWidth + dx;
            step.fill(end);
            std::size_t count = 0;
            for (int k = 0; k <= w.run; ++k) {
                const int offset = w.run == 0 ? 0 : (2 * k * w.rise + w.run) / (2 * w.run);
                const int major = w.x1 + k;
                const int minor = w.y1 + w.step_y * offset;
                const int px = w.steep ? minor : major;
                const int py = w.steep ? major : minor;
                if (px != 0 || py != 0) {
                    step[count++] = py * kGraphicsWidth + px;
                }
            }
        }
    }
    return steps;
}
inline constexpr PolylineSteps kPolylineSteps = make_polyline_steps();

// Two points, each x then y, as the polyline holds them.
using PointLanes = std::int32_t __attribute__((vector_size(4 * sizeof(std::int32_t))));
inline constexpr std::size_t kLanePoints = 2;

inline bool step_fits(int from_x, int from_y, int x, int y) {
    const auto within = [](int v, std::int64_t size) { return v >= 0 && v < size; };
    const auto step_within = [](int from, int to) {
        return to - from >= -kPolylineReach && to - from <= kPolylineReach;
    };
    return within(x, kGraphicsWidth) && within(y, kGraphicsHeight) && step_within(from_x, x) &&
           step_within(from_y, y);
}

// Whether every step of the polyline from (x, y) through points lies on the surface and within
// the reach of kPolylineSteps, tested two points at a time.
inline bool polyline_fits_steps(int x, int y, std::span<const PixelPoint> points) {
    if (x < 0 || x >= kGraphicsWidth || y < 0 || y >= kGraphicsHeight) {
        return false;
    }
    if (points.empty()) {
        return true;
    }
    bool fits = step_fits(x, y, points[0].x, points[0].y);
    const PointLanes size = {kGraphicsWidth, kGraphicsHeight, kGraphicsWidth, kGraphicsHeight};
    PointLanes misfits{};
    std::size_t i = 1;
    for (; i + kLanePoints <= points.size(); i += kLanePoints) {
        PointLanes here;
        PointLanes before;
        std::memcpy(&here, &points[i], sizeof here);
        std::memcpy(&before, &points[i - 1], sizeof before);
        const PointLanes step = here - before + kPolylineReach;
        misfits |= (step < 0) | (step > 2 * kPolylineReach) | (here < 0) | (here >= size);
    }
    for (std::size_t lane = 0; lane < 2 * kLanePoints; ++lane) {
        fits &= misfits[lane] == 0;
    }
    for (; i < points.size(); ++i) {
        fits &= step_fits(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    }
    return fits;
}

template <std::size_t N>
inline void put_offsets(std::uint8_t* first, const std::array<int, N>& offsets,
                        std::uint8_t color) {
    for (const int offset : offsets) {
        first[offset] = color;
    }
}

}  // namespace platform::line_tables
