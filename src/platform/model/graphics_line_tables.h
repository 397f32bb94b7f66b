// The pixels of lines as the graphics surface walks them, and the tables of the short ones
// worked out from that walk at compile time. Only graphics_surface.cpp and
// polyline_steps.cpp use them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

#include "platform/model/graphics_surface.h"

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
// step's entry holds the pixels of its line but the one it starts on, which the step before
// has drawn, as offsets from that pixel, the one it ends on last; the shorter ones repeat that
// one. An entry packs its four 16-bit offsets into one 64-bit word, the first in the low bits,
// so that a step reads the table once.
inline constexpr int kPolylineReach = 4;
inline constexpr int kPolylineOffsetBits = 16;
struct PolylineSteps {
    static constexpr int kSide = 2 * kPolylineReach + 1;
    std::array<std::uint64_t, kSide * kSide> steps{};
};

// Offset i of a step's entry.
constexpr std::int16_t polyline_offset(std::uint64_t entry, int i) {
    return static_cast<std::int16_t>(entry >> (kPolylineOffsetBits * i));
}

constexpr PolylineSteps make_polyline_steps() {
    PolylineSteps steps{};
    for (int dy = -kPolylineReach; dy <= kPolylineReach; ++dy) {
        for (int dx = -kPolylineReach; dx <= kPolylineReach; ++dx) {
            const LineWalk<int> w = line_walk(0, 0, dx, dy);
            const int end = dy * kGraphicsWidth + dx;
            std::array<int, kPolylineReach> offsets{};
            offsets.fill(end);
            std::size_t count = 0;
            for (int k = 0; k <= w.run; ++k) {
                const int offset = w.run == 0 ? 0 : (2 * k * w.rise + w.run) / (2 * w.run);
                const int major = w.x1 + k;
                const int minor = w.y1 + w.step_y * offset;
                const int px = w.steep ? minor : major;
                const int py = w.steep ? major : minor;
                const int pixel = py * kGraphicsWidth + px;
                if (pixel != 0 && pixel != end) {
                    offsets[count++] = pixel;
                }
            }
            std::uint64_t entry = 0;
            for (std::size_t i = 0; i < offsets.size(); ++i) {
                entry |= std::uint64_t{static_cast<std::uint16_t>(offsets[i])}
                         << (kPolylineOffsetBits * i);
            }
            steps.steps[static_cast<std::size_t>((dy + kPolylineReach) * PolylineSteps::kSide + dx +
                                                 kPolylineReach)] = entry;
        }
    }
    return steps;
}
inline constexpr PolylineSteps kPolylineSteps = make_polyline_steps();

// Whether the step of a polyline from (from_x, from_y) to (x, y) ends on the surface within
// the reach of kPolylineSteps; one unsigned comparison for each bound.
inline bool step_fits(int from_x, int from_y, int x, int y) {
    const auto below = [](int v, int limit) {
        return static_cast<unsigned>(v) < static_cast<unsigned>(limit);
    };
    return below(x, kGraphicsWidth) && below(y, kGraphicsHeight) &&
           below(x - from_x + kPolylineReach, 2 * kPolylineReach + 1) &&
           below(y - from_y + kPolylineReach, 2 * kPolylineReach + 1);
}

// The entries in kPolylineSteps of the steps from (from_x, from_y) through points, as far as
// they fit the table and stay on the surface (step_fits); returns how many do. Four at a time
// where the processor has the lanes for it (polyline_steps.cpp).
std::size_t polyline_step_codes(int from_x, int from_y, std::span<const PixelPoint> points,
                                std::span<std::uint8_t> codes);

template <std::size_t N>
inline void put_offsets(std::uint8_t* first, const std::array<int, N>& offsets,
                        std::uint8_t color) {
    for (const int offset : offsets) {
        first[offset] = color;
    }
}

}  // namespace platform::line_tables
