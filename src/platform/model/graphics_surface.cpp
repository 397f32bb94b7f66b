#include "platform/model/graphics_surface.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/colors.h"
#include "platform/model/graphics_line_tables.h"

namespace platform {

using namespace line_tables;

namespace {

constexpr std::int64_t kWidth = kGraphicsWidth;
constexpr std::int64_t kHeight = kGraphicsHeight;
constexpr std::size_t kImageHeader = 4;
// Captures store width - 1 and height - 1 in 16 bits.
constexpr std::int64_t kMaxImageSide = 65536;

bool on_surface(std::int64_t x, std::int64_t y) {
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
}

std::size_t index_of(std::int64_t x, std::int64_t y) {
    return static_cast<std::size_t>(y * kWidth + x);
}

// Keeps the part of the segment inside [x_lo, x_hi] x [y_lo, y_hi] (Liang-Barsky); false
// when it misses the box.
bool clip_segment(double& x1, double& y1, double& x2, double& y2, double x_lo, double x_hi,
                  double y_lo, double y_hi) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    double t_in = 0.0;
    double t_out = 1.0;
    const std::array<std::pair<double, double>, 4> edges = {{
        {-dx, x1 - x_lo},
        {dx, x_hi - x1},
        {-dy, y1 - y_lo},
        {dy, y_hi - y1},
    }};
    for (const auto& [p, q] : edges) {
        if (p == 0.0) {
            if (q < 0.0) {
                return false;
            }
        } else if (p < 0.0) {
            t_in = std::max(t_in, q / p);
        } else {
            t_out = std::min(t_out, q / p);
        }
    }
    if (t_in > t_out) {
        return false;
    }
    const double sx = x1;
    const double sy = y1;
    x1 = sx + t_in * dx;
    y1 = sy + t_in * dy;
    x2 = sx + t_out * dx;
    y2 = sy + t_out * dy;
    return true;
}

}  // namespace

void GraphicsSurface::reset() {
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
    color_ = 15;
    fill_color_ = 15;
    background_ = 0;
    thickness_ = 1;
    text_size_ = 1;
    h_anchor_ = HorizontalAnchor::left;
    v_anchor_ = VerticalAnchor::top;
    pos_x_ = 0;
    pos_y_ = 0;
    text_run_count_ = 0;
    blank_ = true;
    fill_epoch_ = 0;
}

void GraphicsSurface::fill_span(std::int64_t x1, std::int64_t x2, std::int64_t y,
                                std::uint8_t color) {
    if (y < 0 || y >= kHeight) {
        return;
    }
    x1 = std::max<std::int64_t>(x1, 0);
    x2 = std::min(x2, kWidth - 1);
    if (x1 <= x2) {
        std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(index_of(x1, y)),
                  pixels_.begin() + static_cast<std::ptrdiff_t>(index_of(x2, y)) + 1, color);
    }
}

int GraphicsSurface::get_pixel(int x, int y) const {
    return on_surface(x, y) ? pixels_[index_of(x, y)] : 0;
}

int GraphicsSurface::shown_color(int x, int y) const {
    const int index = get_pixel(x, y);
    return index == 0 ? background_ : index;
}

// Bresenham's line, one pixel per step along the major axis. Each pixel is found directly from
// its step (the minor offset rounded half up), so only the steps that land on the surface are
// walked however long the line is. Lines are always walked from their lower end along the major
// axis, so a line and its reverse cover the same pixels.
void GraphicsSurface::thin_line(std::int64_t ax, std::int64_t ay, std::int64_t bx,
                                std::int64_t by) {
    const auto [steep, x1, y1, x2, y2, run, rise, step_y] = line_walk(ax, ay, bx, by);
    const std::int64_t major_size = steep ? kHeight : kWidth;
    const std::int64_t first = std::max<std::int64_t>(0, -x1);
    const std::int64_t last = std::min(run, major_size - 1 - x1);
    if (first > last) {
        return;
    }
    // The minor offset of step k is (2 k rise + run) / (2 run), rounded down: one division for
    // the first step, then carried from step to step (rise <= run, so it grows by at most 1).
    const std::int64_t denominator = 2 * std::max<std::int64_t>(run, 1);
    const std::int64_t numerator = 2 * first * rise + run;
    std::int64_t offset = run == 0 ? 0 : numerator / denominator;
    std::int64_t remainder = run == 0 ? 0 : numerator % denominator;
    for (std::int64_t k = first; k <= last; ++k) {
        const std::int64_t major = x1 + k;
        const std::int64_t minor = y1 + step_y * offset;
        if (steep) {
            plot(minor, major, color_);
        } else {
            plot(major, minor, color_);
        }
        remainder += 2 * rise;
        if (remainder >= denominator) {
            remainder -= denominator;
            ++offset;
        }
    }
}

void GraphicsSurface::line(int x1, int y1, int x2, int y2) {
    drawn();
    draw_line(x1, y1, x2, y2);
}

// Most outline steps are a few pixels long: their pixels come from the table. False for a
// line that is longer or does not lie wholly on the surface.
bool GraphicsSurface::short_line(int x1, int y1, int x2, int y2) {
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    if (dx < -kShortLineReach || dx > kShortLineReach || dy < -kShortLineReach ||
        dy > kShortLineReach || !on_surface(x1, y1) || !on_surface(x2, y2)) {
        return false;
    }
    // A copy: a store through a byte pointer could otherwise change it, as far as the compiler
    // knows, and it would be read again after every pixel.
    const std::uint8_t color = color_;
    std::uint8_t* const first = pixels_.data() + index_of(x1, y1);
    if (dx >= -3 && dx <= 3 && dy >= -3 && dy <= 3) {
        put_offsets(first, kShorterLines.of(dx, dy), color);
    } else {
        put_offsets(first, kShortLines.of(dx, dy), color);
    }
    return true;
}

void GraphicsSurface::draw_line(int x1, int y1, int x2, int y2) {
    std::int64_t ax = x1, ay = y1, bx = x2, by = y2;
    // Keeps the products of the exact walk far inside 64 bits; a line reaching further out is
    // first cut down to the neighbourhood of the surface.
    constexpr std::int64_t kExactRange = std::int64_t{1} << 29;
    const auto beyond = [](std::int64_t v) { return std::llabs(v) > kExactRange; };
    if (beyond(ax) || beyond(ay) || beyond(bx) || beyond(by)) {
        double fx1 = x1, fy1 = y1, fx2 = x2, fy2 = y2;
        constexpr double kMargin = 4.0;
        if (!clip_segment(fx1, fy1, fx2, fy2, -kMargin, kWidth - 1 + kMargin, -kMargin,
                          kHeight - 1 + kMargin)) {
            return;
        }
        ax = std::llround(fx1);
        ay = std::llround(fy1);
        bx = std::llround(fx2);
        by = std::llround(fy2);
    }
    if (thickness_ == 1 && short_line(static_cast<int>(ax), static_cast<int>(ay),
                                      static_cast<int>(bx), static_cast<int>(by))) {
        return;
    }
    thin_line(ax, ay, bx, by);
    if (thickness_ == 3) {
        const bool steep = std::llabs(by - ay) > std::llabs(bx - ax);
        const std::int64_t ox = steep ? 1 : 0;
        const std::int64_t oy = steep ? 0 : 1;
        thin_line(ax - ox, ay - oy, bx - ox, by - oy);
        thin_line(ax + ox, ay + oy, bx + ox, by + oy);
    }
}

void GraphicsSurface::line_to(int x, int y) {
    line(pos_x_, pos_y_, x, y);
    move_to(x, y);
}

void GraphicsSurface::line_to_each(std::span<const PixelPoint> points) {
    drawn();
    int from_x = pos_x_;
    int from_y = pos_y_;
    // The steps that lie on the surface within the table's reach come from the table, as far
    // as they go; any step after them is drawn as a line of its own, which draws its first
    // pixel too.
    std::size_t tabled = 0;
    if (thickness_ == 1 && on_surface(from_x, from_y)) {
        // A copy of the colour, kept in a register (see short_line).
        const std::uint8_t color = color_;
        std::uint8_t* from = pixels_.data() + index_of(from_x, from_y);
        *from = color;
        std::array<std::uint8_t, 256> codes;
        while (tabled < points.size()) {
            const std::size_t fit =
                polyline_step_codes(from_x, from_y, points.subspan(tabled), codes);
            // One load for a step's whole entry, and one for eight steps' codes; both are
            // taken apart in registers, which leaves the memory for the stores.
            const auto draw_step = [&from, color](std::uint8_t code) {
                const std::uint64_t entry = kPolylineSteps.steps[code];
                from[polyline_offset(entry, 0)] = color;
                from[polyline_offset(entry, 1)] = color;
                from[polyline_offset(entry, 2)] = color;
                from += polyline_offset(entry, 3);
                *from = color;
            };
            std::size_t k = 0;
            for (; k + sizeof(std::uint64_t) <= fit; k += sizeof(std::uint64_t)) {
                std::uint64_t eight = 0;
                std::memcpy(&eight, &codes[k], sizeof eight);
                for (std::size_t i = 0; i < sizeof eight; ++i) {
                    // The codes in the order they lie in memory, whatever the byte order.
                    const std::size_t byte =
                        std::endian::native == std::endian::little ? i : sizeof eight - 1 - i;
                    draw_step(static_cast<std::uint8_t>(eight >> (CHAR_BIT * byte)));
                }
            }
            for (; k < fit; ++k) {
                draw_step(codes[k]);
            }
            if (fit == 0) {
                break;
            }
            tabled += fit;
            from_x = points[tabled - 1].x;
            from_y = points[tabled - 1].y;
            if (fit < codes.size()) {
                break;
            }
        }
    }
    for (const PixelPoint& p : points.subspan(tabled)) {
        if (thickness_ != 1 || !short_line(from_x, from_y, p.x, p.y)) {
            draw_line(from_x, from_y, p.x, p.y);
        }
        from_x = p.x;
        from_y = p.y;
    }
    move_to(from_x, from_y);
}

// The midpoint algorithm walks the octant from the top, x = 0, 1, ... while x <= y, keeping y
// while the decision value (x + 1)^2 + y^2 - y - r^2 is negative and stepping it down
// otherwise. That leaves at each x the largest y with y^2 - y < r^2 - x^2, so each step can be
// computed on its own, and only the steps that can put one of the eight mirrored pixels on the
// surface are visited, however large the circle.
void GraphicsSurface::circle(int x, int y, int r) {
    drawn();
    if (r < 0) {
        return;
    }
    const std::int64_t cx = x;
    const std::int64_t cy = y;
    if (r == 0) {
        plot(cx, cy, color_);
        return;
    }
    const std::int64_t radius = r;
    // -1 where no y >= 0 qualifies, beyond the octant.
    const auto octant_y = [radius](std::int64_t px) -> std::int64_t {
        const std::int64_t room = radius * radius - px * px;
        if (room <= 0) {
            return -1;
        }
        auto py = static_cast<std::int64_t>(std::sqrt(static_cast<double>(room))) + 1;
        while (py * py - py >= room) {
            --py;
        }
        while ((py + 1) * (py + 1) - (py + 1) < room) {
            ++py;
        }
        return py;
    };
    // The last step of the walk: x <= y holds up to it and never again.
    std::int64_t last = 0;
    for (std::int64_t hi = radius; last < hi;) {
        const std::int64_t mid = last + (hi - last + 1) / 2;
        if (mid <= octant_y(mid)) {
            last = mid;
        } else {
            hi = mid - 1;
        }
    }
    // Steps that bring cx + x or cx - x onto the surface, then cy + x or cy - x.
    const std::array<std::pair<std::int64_t, std::int64_t>, 4> useful = {{
        {-cx, kWidth - 1 - cx},
        {cx - (kWidth - 1), cx},
        {-cy, kHeight - 1 - cy},
        {cy - (kHeight - 1), cy},
    }};
    for (const auto& [from, to] : useful) {
        for (std::int64_t px = std::max<std::int64_t>(from, 0); px <= std::min(to, last); ++px) {
            const std::int64_t py = octant_y(px);
            plot(cx + px, cy + py, color_);
            plot(cx - px, cy + py, color_);
            plot(cx + px, cy - py, color_);
            plot(cx - px, cy - py, color_);
            plot(cx + py, cy + px, color_);
            plot(cx - py, cy + px, color_);
            plot(cx + py, cy - px, color_);
            plot(cx - py, cy - px, color_);
        }
    }
}

// The pixels (dx, dy) with dx^2 ry^2 + dy^2 rx^2 <= rx^2 ry^2 are the ellipse; those of them
// with a neighbour outside it form the outline.
void GraphicsSurface::fill_ellipse(int x, int y, int rx, int ry) {
    drawn();
    if (rx < 0 || ry < 0) {
        return;
    }
    // Larger radii only matter for absurd calls; capping them keeps the products in range.
    constexpr std::int64_t kMaxRadius = 1 << 15;
    const std::int64_t a = std::min<std::int64_t>(rx, kMaxRadius);
    const std::int64_t b = std::min<std::int64_t>(ry, kMaxRadius);
    const std::int64_t cx = x;
    const std::int64_t cy = y;
    // Half width of the row dy, or -1 outside the ellipse.
    const auto half_width = [a, b](std::int64_t dy) -> std::int64_t {
        if (std::llabs(dy) > b) {
            return -1;
        }
        if (b == 0) {
            return a;
        }
        const std::int64_t limit = a * a * b * b - dy * dy * a * a;
        auto w = static_cast<std::int64_t>(
            std::sqrt(static_cast<double>(limit) / static_cast<double>(b * b)));
        while (w > 0 && w * w * b * b > limit) {
            --w;
        }
        while ((w + 1) * (w + 1) * b * b <= limit) {
            ++w;
        }
        return w;
    };
    const std::int64_t first_row = std::max(-b, -cy);
    const std::int64_t last_row = std::min(b, kHeight - 1 - cy);
    for (std::int64_t dy = first_row; dy <= last_row; ++dy) {
        const std::int64_t w = half_width(dy);
        // Pixels further out than this in the row have a neighbour above or below outside.
        const std::int64_t inner = std::min({half_width(dy - 1), half_width(dy + 1), w - 1});
        fill_span(cx - w, cx + w, cy + dy, color_);
        if (inner >= 0) {
            fill_span(cx - inner, cx + inner, cy + dy, fill_color_);
        }
    }
}

int GraphicsSurface::text_width(std::string_view text) const {
    const auto cell = static_cast<std::size_t>(8 * text_size_);
    return static_cast<int>(std::min(text.size(), static_cast<std::size_t>(INT_MAX) / cell) * cell);
}

void GraphicsSurface::out_text(int x, int y, std::string_view text) {
    drawn();
    const std::int64_t size = text_size_;
    const std::int64_t cell = 8 * size;
    const std::int64_t width = cell * static_cast<std::int64_t>(text.size());
    const std::int64_t height = cell;
    std::int64_t left = x;
    if (h_anchor_ == HorizontalAnchor::centre) {
        left -= width / 2;
    } else if (h_anchor_ == HorizontalAnchor::right) {
        left -= width;
    }
    std::int64_t top = y;
    if (v_anchor_ == VerticalAnchor::bottom) {
        top -= height;
    } else if (v_anchor_ == VerticalAnchor::centre) {
        top -= height / 2;
    }
    if (top >= kHeight || top + height <= 0) {
        return;
    }
    record_text_run(left, top, text);
    // Start at the first character that reaches onto the surface.
    const auto first = static_cast<std::size_t>(left < 0 ? -left / cell : 0);
    for (std::size_t i = first; i < text.size(); ++i) {
        const std::int64_t cell_left = left + static_cast<std::int64_t>(i) * cell;
        if (cell_left >= kWidth) {
            break;
        }
        const auto& glyph = glyph8x8(static_cast<unsigned char>(text[i]));
        for (std::int64_t row = 0; row < 8; ++row) {
            for (std::int64_t col = 0; col < 8; ++col) {
                if ((glyph[static_cast<std::size_t>(row)] & (0x80 >> col)) == 0) {
                    continue;
                }
                const std::int64_t px = cell_left + col * size;
                for (std::int64_t dy = 0; dy < size; ++dy) {
                    fill_span(px, px + size - 1, top + row * size + dy, color_);
                }
            }
        }
    }
}

std::size_t GraphicsSurface::image_size(int left, int top, int right, int bottom) {
    const std::int64_t width = std::int64_t{right} - left + 1;
    const std::int64_t height = std::int64_t{bottom} - top + 1;
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
        return 0;
    }
    return kImageHeader + static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

void GraphicsSurface::get_image(int left, int top, int right, int bottom,
                                std::uint8_t* dest) const {
    if (dest == nullptr || image_size(left, top, right, bottom) == 0) {
        return;
    }
    const std::int64_t width = std::int64_t{right} - left + 1;
    const std::int64_t height = std::int64_t{bottom} - top + 1;
    const auto w1 = static_cast<std::uint16_t>(width - 1);
    const auto h1 = static_cast<std::uint16_t>(height - 1);
    *dest++ = static_cast<std::uint8_t>(w1 & 0xFF);
    *dest++ = static_cast<std::uint8_t>(w1 >> 8);
    *dest++ = static_cast<std::uint8_t>(h1 & 0xFF);
    *dest++ = static_cast<std::uint8_t>(h1 >> 8);
    // Row by row: the part on the surface is copied, the rest reads as 0.
    const std::int64_t first = std::max<std::int64_t>(left, 0);
    const std::int64_t last = std::min<std::int64_t>(right, kWidth - 1);
    for (std::int64_t py = top; py <= bottom; ++py, dest += width) {
        if (py < 0 || py >= kHeight || first > last) {
            std::fill_n(dest, width, std::uint8_t{0});
            continue;
        }
        std::fill_n(dest, first - left, std::uint8_t{0});
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(index_of(first, py)),
                    last - first + 1, dest + (first - left));
        std::fill_n(dest + (last - left + 1), right - last, std::uint8_t{0});
    }
}

void GraphicsSurface::put_image(int x, int y, const std::uint8_t* src) {
    drawn();
    if (src == nullptr) {
        return;
    }
    const std::int64_t width = (src[0] | (src[1] << 8)) + 1;
    const std::int64_t height = (src[2] | (src[3] << 8)) + 1;
    const std::uint8_t* rows = src + kImageHeader;
    const std::int64_t first_col = std::max<std::int64_t>(0, -std::int64_t{x});
    const std::int64_t last_col = std::min(width - 1, kWidth - 1 - x);
    const std::int64_t first_row = std::max<std::int64_t>(0, -std::int64_t{y});
    const std::int64_t last_row = std::min(height - 1, kHeight - 1 - y);
    if (first_col > last_col) {
        return;
    }
    for (std::int64_t row = first_row; row <= last_row; ++row) {
        const std::uint8_t* from = rows + row * width + first_col;
        std::transform(
            from, from + (last_col - first_col + 1),
            pixels_.begin() + static_cast<std::ptrdiff_t>(index_of(x + first_col, y + row)),
            [](std::uint8_t c) { return static_cast<std::uint8_t>(c & 15); });
    }
}

void GraphicsSurface::record_text_run(std::int64_t left, std::int64_t top, std::string_view text) {
    // Runs starting far off the surface show nothing anyway.
    if (text.empty() || text_run_count_ == text_runs_.size() || left < INT_MIN / 2 ||
        left > kWidth) {
        return;
    }
    TextRun& run = text_runs_[text_run_count_++];
    run.x = static_cast<int>(left);
    run.y = static_cast<int>(top);
    run.size = text_size_;
    run.color = color_;
    const std::size_t length = std::min(text.size(), TextRun::kMaxLength);
    std::copy_n(text.begin(), length, run.chars.begin());
    run.length = static_cast<std::uint8_t>(length);
}

void GraphicsSurface::clear() {
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
    move_to(0, 0);
    text_run_count_ = 0;
    blank_ = true;
    fill_epoch_ = 0;
}

}  // namespace platform
