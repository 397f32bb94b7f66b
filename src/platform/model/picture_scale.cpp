#include "platform/model/picture_scale.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "platform/model/graphics_surface.h"

namespace platform {
namespace {

// The source pixels a target pixel covers along one direction, and how much of each: with
// source pixel i spanning [i * target, (i + 1) * target) and target pixel t spanning
// [t * source, (t + 1) * source), the overlaps add up to source for every t.
struct Span {
    int first = 0;
    std::array<int, 2> edge_weights{};  // of the first and the last pixel
    int last = 0;
    int weight(int i, int target) const {
        if (i == first) {
            return edge_weights[0];
        }
        return i == last ? edge_weights[1] : target;
    }
};

std::vector<Span> spans(int source, int target) {
    std::vector<Span> out(static_cast<std::size_t>(target));
    for (int t = 0; t < target; ++t) {
        const int begin = t * source, end = (t + 1) * source;
        Span& s = out[static_cast<std::size_t>(t)];
        s.first = begin / target;
        s.last = (end - 1) / target;
        s.edge_weights[0] = std::min(end, (s.first + 1) * target) - begin;
        s.edge_weights[1] = end - std::max(begin, s.last * target);
    }
    return out;
}

constexpr std::array<int, 3> kShifts = {16, 8, 0};

}  // namespace

Rect letterbox(int width, int height) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    // 64-bit products: window sizes are small, but a bad size must not overflow.
    const std::int64_t w = width, h = height;
    Rect r;
    if (w * 3 >= h * 4) {
        r.h = height;
        r.w = static_cast<int>(h * 4 / 3);
    } else {
        r.w = width;
        r.h = static_cast<int>(w * 3 / 4);
    }
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

Placement place_picture(int width, int height) {
    const int scale = std::min(width / kGraphicsWidth, height / kGraphicsHeight);
    if (scale < 1) {
        return {letterbox(width, height), 0};
    }
    const int w = kGraphicsWidth * scale, h = kGraphicsHeight * scale;
    return {{(width - w) / 2, (height - h) / 2, w, h}, scale};
}

void area_average(std::span<const std::uint32_t> source, int source_w, int source_h,
                  std::span<std::uint32_t> target, int target_w, int target_h) {
    if (source_w <= 0 || source_h <= 0 || target_w <= 0 || target_h <= 0 || target_w > source_w ||
        target_h > source_h ||
        source.size() < static_cast<std::size_t>(source_w) * static_cast<std::size_t>(source_h) ||
        target.size() < static_cast<std::size_t>(target_w) * static_cast<std::size_t>(target_h)) {
        return;
    }
    const std::vector<Span> across = spans(source_w, target_w);
    const std::vector<Span> down = spans(source_h, target_h);
    // Rows shrunk across first, each channel summed with its weights (at most
    // 255 x 640 x 480 in all, well inside 32 bits).
    std::vector<std::array<std::uint32_t, 3>> rows(static_cast<std::size_t>(target_w) *
                                                   static_cast<std::size_t>(source_h));
    for (int y = 0; y < source_h; ++y) {
        const std::uint32_t* line = source.data() + static_cast<std::size_t>(y) * source_w;
        for (int t = 0; t < target_w; ++t) {
            const Span& s = across[static_cast<std::size_t>(t)];
            auto& sum = rows[static_cast<std::size_t>(y) * target_w + t];
            for (int i = s.first; i <= s.last; ++i) {
                const auto weight = static_cast<std::uint32_t>(s.weight(i, target_w));
                for (std::size_t c = 0; c < 3; ++c) {
                    sum[c] += (line[i] >> kShifts[c] & 0xFFu) * weight;
                }
            }
        }
    }
    const auto total = static_cast<std::uint32_t>(source_w) * static_cast<std::uint32_t>(source_h);
    for (int t = 0; t < target_h; ++t) {
        const Span& s = down[static_cast<std::size_t>(t)];
        for (int x = 0; x < target_w; ++x) {
            std::array<std::uint64_t, 3> sum{};
            for (int i = s.first; i <= s.last; ++i) {
                const auto weight = static_cast<std::uint64_t>(s.weight(i, target_h));
                const auto& row = rows[static_cast<std::size_t>(i) * target_w + x];
                for (std::size_t c = 0; c < 3; ++c) {
                    sum[c] += row[c] * weight;
                }
            }
            std::uint32_t pixel = 0xFF000000u;
            for (std::size_t c = 0; c < 3; ++c) {
                pixel |= static_cast<std::uint32_t>((sum[c] + total / 2) / total) << kShifts[c];
            }
            target[static_cast<std::size_t>(t) * target_w + x] = pixel;
        }
    }
}

}  // namespace platform
