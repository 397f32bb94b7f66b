// The polyline speed kernel: the steps of a polyline as entries of kPolylineSteps, worked out
// four points at a time.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/model/graphics_line_tables.h"

namespace platform::line_tables {

namespace {

// A polyline's steps are worked out four at a time: the points' x and y apart, the step from
// each point's predecessor, and whether it fits the step table.
using UnsignedLanes = std::uint32_t __attribute__((vector_size(4 * sizeof(std::uint32_t))));
using Bytes = std::uint8_t __attribute__((vector_size(4 * sizeof(std::int32_t))));
using Halves = std::uint64_t __attribute__((vector_size(4 * sizeof(std::int32_t))));
constexpr std::size_t kStepLanes = 4;
constexpr int kStepSide = 2 * kPolylineReach + 1;

}  // namespace

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
std::size_t
polyline_step_codes(int from_x, int from_y, std::span<const PixelPoint> points,
                    std::span<std::uint8_t> codes) {
    const std::size_t n = std::min(points.size(), codes.size());
    // Unsigned lanes: a point off the surface can lie far enough from the one before it that
    // the difference wraps, which unsigned arithmetic defines; such a group is a misfit anyway.
    UnsignedLanes last_x = UnsignedLanes{} + static_cast<std::uint32_t>(from_x);
    UnsignedLanes last_y = UnsignedLanes{} + static_cast<std::uint32_t>(from_y);
    std::size_t k = 0;
    for (; k + kStepLanes <= n; k += kStepLanes) {
        UnsignedLanes first_two;
        UnsignedLanes last_two;
        std::memcpy(&first_two, &points[k], sizeof first_two);
        std::memcpy(&last_two, &points[k + 2], sizeof last_two);
        const UnsignedLanes x = __builtin_shufflevector(first_two, last_two, 0, 2, 4, 6);
        const UnsignedLanes y = __builtin_shufflevector(first_two, last_two, 1, 3, 5, 7);
        const UnsignedLanes dx =
            x - __builtin_shufflevector(last_x, x, 3, 4, 5, 6) + kPolylineReach;
        const UnsignedLanes dy =
            y - __builtin_shufflevector(last_y, y, 3, 4, 5, 6) + kPolylineReach;
        const auto misfit =
            (x >= kGraphicsWidth) | (y >= kGraphicsHeight) | (dx >= kStepSide) | (dy >= kStepSide);
        const auto halves = std::bit_cast<Halves>(misfit);
        if ((halves[0] | halves[1]) != 0) {
            break;
        }
        // Each code is below 81: the low byte of each lane is all of it, the first of its
        // four bytes on a little-endian host and the last on a big-endian one.
        constexpr int kLow = std::endian::native == std::endian::little ? 0 : 3;
        const UnsignedLanes code = dy * kStepSide + dx;
        const Bytes low_bytes = __builtin_shufflevector(
            std::bit_cast<Bytes>(code), std::bit_cast<Bytes>(code), kLow, 4 + kLow, 8 + kLow,
            12 + kLow, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        std::memcpy(&codes[k], &low_bytes, kStepLanes);
        last_x = x;
        last_y = y;
    }
    // The last few, and those of a group with a misfit, one at a time.
    int at_x = k == 0 ? from_x : points[k - 1].x;
    int at_y = k == 0 ? from_y : points[k - 1].y;
    for (; k < n; ++k) {
        const int x = points[k].x;
        const int y = points[k].y;
        if (!step_fits(at_x, at_y, x, y)) {
            break;
        }
        codes[k] = static_cast<std::uint8_t>((y - at_y + kPolylineReach) * kStepSide + x - at_x +
                                             kPolylineReach);
        at_x = x;
        at_y = y;
    }
    return k;
}

}  // namespace platform::line_tables
