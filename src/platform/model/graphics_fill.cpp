// The flood fill of the graphics surface: a scanline fill whose spans are found sixteen
// pixels at a time.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/model/graphics_surface.h"

namespace platform {
namespace {

constexpr int kWidth = kGraphicsWidth;
constexpr int kHeight = kGraphicsHeight;

// One row of the surface as the fill sees it: a pixel is closed when it has the border colour
// or this fill has painted it already, open otherwise.
class FillRow {
  public:
    FillRow(const std::uint8_t* pixels, const std::uint8_t* marks, std::uint8_t stop,
            std::uint8_t mark)
        : pixels_(pixels), marks_(marks), stop_(stop), mark_(mark) {}

    bool closed(int x) const { return pixels_[x] == stop_ || marks_[x] == mark_; }

    // The first pixel from x up to last that is closed (want_closed) or open; last + 1 if none.
    int first(int x, int last, bool want_closed) const {
#if defined(__SSE2__)
        for (; x + 16 <= last + 1; x += 16) {
            unsigned hits = closed16(x);
            if (!want_closed) {
                hits = ~hits & 0xFFFFU;
            }
            if (hits != 0) {
                return x + std::countr_zero(hits);
            }
        }
#endif
        for (; x <= last; ++x) {
            if (closed(x) == want_closed) {
                return x;
            }
        }
        return last + 1;
    }

    // The last closed pixel from x down to 0; -1 if none.
    int last_closed(int x) const {
#if defined(__SSE2__)
        for (; x >= 15; x -= 16) {
            const unsigned hits = closed16(x - 15);
            if (hits != 0) {
                return x - 15 + (31 - std::countl_zero(hits));
            }
        }
#endif
        for (; x >= 0; --x) {
            if (closed(x)) {
                return x;
            }
        }
        return -1;
    }

  private:
#if defined(__SSE2__)
    // Bit i set when pixel x + i is closed.
    unsigned closed16(int x) const {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels_ + x));
        const __m128i mk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(marks_ + x));
        const __m128i hit =
            _mm_or_si128(_mm_cmpeq_epi8(px, _mm_set1_epi8(static_cast<char>(stop_))),
                         _mm_cmpeq_epi8(mk, _mm_set1_epi8(static_cast<char>(mark_))));
        return static_cast<unsigned>(_mm_movemask_epi8(hit));
    }
#endif

    const std::uint8_t* pixels_;
    const std::uint8_t* marks_;
    std::uint8_t stop_;
    std::uint8_t mark_;
};

}  // namespace

std::uint8_t GraphicsSurface::next_fill_mark() {
    if (fill_marks_.empty()) {
        fill_marks_.assign(pixels_.size(), 0);
    }
    if (fill_mark_ == 0xFF) {
        // Marks start over; the old ones must not pass for new ones.
        std::fill(fill_marks_.begin(), fill_marks_.end(), std::uint8_t{0});
        fill_mark_ = 0;
        fill_epoch_ = 0;
    }
    return ++fill_mark_;
}

// Iterative, with its own list of seeds, so a whole-screen area needs no deep recursion. Two
// fills cost next to nothing: one on a blank surface, which fills it whole at once, and one
// that can only repaint an area in the colour it already has. The run of fills since the
// last drawing operation that fill_epoch_ follows, all with the same border colour and none
// painting in it, leaves the border pixels, and so the areas, as they were, and each of its
// fills paints a whole area in one colour; a pixel marked by one of them (mark >=
// fill_epoch_) therefore lies in an area all of its colour.
void GraphicsSurface::flood_fill(int x, int y, int border) {
    const auto stop = static_cast<std::uint8_t>(border & 15);
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) {
        return;
    }
    const auto seed = static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
    if (pixels_[seed] == stop) {
        return;
    }
    if (blank_) {
        // Every pixel is 0 and 0 is not the border: the area is the whole surface.
        std::fill(pixels_.begin(), pixels_.end(), fill_color_);
        blank_ = fill_color_ == 0;
        fill_epoch_ = 0;
        return;
    }
    if (fill_epoch_ != 0 && epoch_border_ == stop && fill_marks_[seed] >= fill_epoch_ &&
        pixels_[seed] == fill_color_) {
        // The area is already all of the fill colour.
        return;
    }
    const std::uint8_t mark = next_fill_mark();
    if (fill_color_ == stop) {
        fill_epoch_ = 0;
    } else if (fill_epoch_ == 0 || epoch_border_ != stop) {
        fill_epoch_ = mark;
        epoch_border_ = stop;
    }

    std::uint8_t* const px = pixels_.data();
    std::uint8_t* const marks = fill_marks_.data();
    const auto row_at = [&](int row) {
        const auto start = static_cast<std::size_t>(row) * kWidth;
        return FillRow(px + start, marks + start, stop, mark);
    };
    // A seed, the row it was found from (dir: -1 above it, +1 below, 0 the first seed) and the
    // span filled there, from from_left to from_right: that span needs no second look.
    struct Seed {
        int x, y, dir, from_left, from_right;
    };
    std::vector<Seed> pending = {{x, y, 0, 0, -1}};
    // One seed for every run of open pixels of row ny from first to last.
    const auto seed_runs = [&](int ny, int first, int last, int dir, int left, int right) {
        if (ny < 0 || ny >= kHeight || first > last) {
            return;
        }
        const FillRow next = row_at(ny);
        for (int c = next.first(first, last, false); c <= last;
             c = next.first(next.first(c, last, true), last, false)) {
            pending.push_back({c, ny, dir, left, right});
        }
    };
    while (!pending.empty()) {
        const Seed s = pending.back();
        pending.pop_back();
        const FillRow here = row_at(s.y);
        if (here.closed(s.x)) {
            continue;
        }
        const int left = here.last_closed(s.x) + 1;
        const int right = here.first(s.x, kWidth - 1, true) - 1;
        const auto row = static_cast<std::size_t>(s.y) * kWidth;
        std::fill(marks + row + left, marks + row + right + 1, mark);
        std::fill(px + row + left, px + row + right + 1, fill_color_);
        // Onwards the whole span; back towards the row the seed came from only beyond the span
        // filled there.
        const int onward = s.dir == 0 ? 1 : s.dir;
        seed_runs(s.y + onward, left, right, onward, left, right);
        if (s.dir == 0) {
            seed_runs(s.y - 1, left, right, -1, left, right);
        } else {
            seed_runs(s.y - s.dir, left, std::min(right, s.from_left - 1), -s.dir, left, right);
            seed_runs(s.y - s.dir, std::max(left, s.from_right + 1), right, -s.dir, left, right);
        }
    }
}

}  // namespace platform
