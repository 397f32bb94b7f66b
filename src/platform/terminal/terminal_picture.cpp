#include "platform/terminal/terminal_picture.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/colors.h"

namespace platform::terminal {
namespace {

constexpr std::string_view kUpperHalf = "\xE2\x96\x80";  // U+2580
constexpr std::string_view kLowerHalf = "\xE2\x96\x84";  // U+2584
constexpr std::string_view kFullBlock = "\xE2\x96\x88";  // U+2588

// The block character of each quadrant mask (bit 0 top left, 1 top right, 2 bottom left,
// 3 bottom right) drawn in the foreground.
constexpr std::array<std::string_view, 16> kQuadrants = {
    " ",
    "\xE2\x96\x98",  // U+2598 top left
    "\xE2\x96\x9D",  // U+259D top right
    kUpperHalf,
    "\xE2\x96\x96",  // U+2596 bottom left
    "\xE2\x96\x8C",  // U+258C left half
    "\xE2\x96\x9E",  // U+259E top right and bottom left
    "\xE2\x96\x9B",  // U+259B all but bottom right
    "\xE2\x96\x97",  // U+2597 bottom right
    "\xE2\x96\x9A",  // U+259A top left and bottom right
    "\xE2\x96\x90",  // U+2590 right half
    "\xE2\x96\x9C",  // U+259C all but bottom left
    kLowerHalf,
    "\xE2\x96\x99",  // U+2599 all but top right
    "\xE2\x96\x9F",  // U+259F all but top left
    kFullBlock,
};

// Limits on the shape of the cells, so that an odd pixel size from the terminal cannot
// squash the picture.
constexpr double kMinCellAspect = 1.0;
constexpr double kMaxCellAspect = 4.0;

std::size_t pixel_index(int x, int y) {
    return static_cast<std::size_t>(y) * kGraphicsWidth + static_cast<std::size_t>(x);
}

int distance2(int a, int b) {
    const Rgb& p = kPalette[static_cast<std::size_t>(a & 15)];
    const Rgb& q = kPalette[static_cast<std::size_t>(b & 15)];
    const int dr = p.r - q.r;
    const int dg = p.g - q.g;
    const int db = p.b - q.b;
    return dr * dr + dg * dg + db * db;
}

// Whether the n bytes from p are all the same, eight at a time; the picture is mostly runs
// of one colour. `readable` bytes from p may be read, so a short tail is read as a whole word
// and masked where there is room.
bool uniform(const std::uint8_t* p, int n, std::ptrdiff_t readable) {
    const std::uint64_t all = 0x0101010101010101ULL * p[0];
    std::uint64_t word = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        std::memcpy(&word, p + i, 8);
        if (word != all) {
            return false;
        }
    }
    if (i == n) {
        return true;
    }
    if constexpr (std::endian::native == std::endian::little) {
        if (readable - i >= 8) {
            std::memcpy(&word, p + i, 8);
            const std::uint64_t mask = (std::uint64_t{1} << (8 * (n - i))) - 1;
            return ((word ^ all) & mask) == 0;
        }
    }
    for (; i < n; ++i) {
        if (p[i] != p[0]) {
            return false;
        }
    }
    return true;
}

// Adds the n pixels from p to count, all at once where they are one colour.
void count_pixels(const std::uint8_t* p, int n, std::ptrdiff_t readable, std::int64_t* count,
                  std::uint32_t& present) {
    if (uniform(p, n, readable)) {
        count[p[0] & 15] += n;
        present |= 1u << (p[0] & 15);
        return;
    }
    for (int i = 0; i < n; ++i) {
        ++count[p[i] & 15];
        present |= 1u << (p[i] & 15);
    }
}

std::array<std::int64_t, 16> color_totals(std::span<const std::uint8_t> shown) {
    std::array<std::int64_t, 16> total{};
    std::uint32_t present = 0;
    for (std::size_t y = 0; y < static_cast<std::size_t>(kGraphicsHeight); ++y) {
        for (int x = 0; x < kGraphicsWidth; x += 8) {
            count_pixels(shown.data() + y * kGraphicsWidth + x, 8, 8, total.data(), present);
        }
    }
    return total;
}

// The colour of a box with these counts, `present` marking the colours it holds.
std::uint8_t box_color(const std::int64_t* count, std::uint32_t present,
                       const std::array<std::int64_t, 16>& total) {
    // Compare count / total across colours without division; a tie goes to the colour with
    // more pixels in the box, then to the lower colour number.
    std::size_t best = 16;
    for (; present != 0; present &= present - 1) {
        const auto c = static_cast<std::size_t>(std::countr_zero(present));
        if (best == 16) {
            best = c;
            continue;
        }
        const std::int64_t lhs = count[c] * total[best];
        const std::int64_t rhs = count[best] * total[c];
        if (lhs > rhs || (lhs == rhs && count[c] > count[best])) {
            best = c;
        }
    }
    return static_cast<std::uint8_t>(best);
}

bool valid_grid(std::span<const std::uint8_t> shown, int box_columns, int box_rows) {
    return shown.size() == static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight &&
           box_columns >= 1 && box_columns <= kGraphicsWidth && box_rows >= 1 &&
           box_rows <= kGraphicsHeight;
}

std::vector<std::uint8_t> boxes_of(std::span<const std::uint8_t> shown, int box_columns,
                                   int box_rows, const std::array<std::int64_t, 16>& total) {
    std::vector<std::uint8_t> boxes(static_cast<std::size_t>(box_columns) * box_rows);
    const auto columns = static_cast<std::size_t>(box_columns);
    std::vector<std::int64_t> counts(columns * 16);
    std::vector<std::uint32_t> present(columns);
    std::vector<int> x0(columns + 1);
    for (std::size_t bx = 0; bx <= columns; ++bx) {
        x0[bx] = static_cast<int>(bx) * kGraphicsWidth / box_columns;
    }
    for (int by = 0; by < box_rows; ++by) {
        std::fill(counts.begin(), counts.end(), 0);
        std::fill(present.begin(), present.end(), 0u);
        const int y0 = by * kGraphicsHeight / box_rows;
        const int y1 = (by + 1) * kGraphicsHeight / box_rows;
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* row = shown.data() + pixel_index(0, y);
            for (std::size_t bx = 0; bx < columns; ++bx) {
                const std::uint8_t* from = row + x0[bx];
                count_pixels(from, x0[bx + 1] - x0[bx], shown.data() + shown.size() - from,
                             counts.data() + 16 * bx, present[bx]);
            }
        }
        for (std::size_t bx = 0; bx < columns; ++bx) {
            boxes[static_cast<std::size_t>(by) * columns + bx] =
                box_color(counts.data() + 16 * bx, present[bx], total);
        }
    }
    return boxes;
}

}  // namespace

PictureArea picture_area(int columns, int rows, double cell_aspect, CellGraphics cells) {
    const double aspect = std::clamp(cell_aspect, kMinCellAspect, kMaxCellAspect);
    const int max_columns =
        std::min(std::max(columns, 0),
                 cells == CellGraphics::quadrants ? kGraphicsWidth / 2 : kGraphicsWidth);
    PictureArea area;
    area.rows = std::clamp(rows, 0, kGraphicsHeight / 2);
    // 4:3 on the screen: columns x cell width = 4 / 3 x rows x cell height.
    area.columns = static_cast<int>(area.rows * 4.0 * aspect / 3.0);
    if (area.columns > max_columns) {
        area.columns = max_columns;
        area.rows = std::min(area.rows, static_cast<int>(area.columns * 3.0 / (4.0 * aspect)));
    }
    area.left = (columns - area.columns) / 2;
    area.top = (rows - area.rows) / 2;
    return area;
}

std::vector<std::uint8_t> picture_boxes(std::span<const std::uint8_t> shown, int box_columns,
                                        int box_rows) {
    if (!valid_grid(shown, box_columns, box_rows)) {
        return {};
    }
    return boxes_of(shown, box_columns, box_rows, color_totals(shown));
}

TermCell half_block(int upper, int lower, bool bright_backgrounds) {
    upper &= 15;
    lower &= 15;
    if (!bright_backgrounds && lower >= 8) {
        if (upper == lower) {
            return TermCell::make(kFullBlock, upper, 0);
        }
        if (upper < 8) {
            return TermCell::make(kLowerHalf, lower, upper);
        }
    }
    return TermCell::make(kUpperHalf, upper, lower);
}

TermCell quadrant_cell(const std::array<std::uint8_t, 4>& boxes,
                       const std::array<std::int64_t, 16>& share, bool bright_backgrounds) {
    std::array<int, 16> count{};
    for (const std::uint8_t box : boxes) {
        ++count[box & 15];
    }
    // The most common colour not yet taken; a tie goes to the rarer colour in the picture.
    const auto pick = [&](int taken) {
        int best = -1;
        for (int c = 0; c < 16; ++c) {
            const auto cu = static_cast<std::size_t>(c);
            if (c == taken || count[cu] == 0) {
                continue;
            }
            const auto bu = static_cast<std::size_t>(best);
            if (best < 0 || count[cu] > count[bu] ||
                (count[cu] == count[bu] && share[cu] < share[bu])) {
                best = c;
            }
        }
        return best;
    };
    const int first = pick(-1);
    const int second = pick(first);
    if (second < 0) {
        return TermCell::make(" ", first, first);
    }
    std::array<int, 4> colors{};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const int c = boxes[i] & 15;
        colors[i] = c == first || c == second                     ? c
                    : distance2(c, first) <= distance2(c, second) ? first
                                                                  : second;
    }
    // The colour of fewer boxes is drawn; of two each, the top left one.
    const int first_boxes = static_cast<int>(std::count(colors.begin(), colors.end(), first));
    int fg = first_boxes < 2 ? first : first_boxes > 2 ? second : colors[0];
    int bg = fg == first ? second : first;
    if (!bright_backgrounds && bg >= 8 && fg < 8) {
        std::swap(fg, bg);
    }
    std::size_t mask = 0;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        mask |= colors[i] == fg ? (1u << i) : 0u;
    }
    return TermCell::make(kQuadrants[mask], fg, bg);
}

Frame graphics_frame(const GraphicsSurface& graphics, int columns, int rows,
                     bool bright_backgrounds, CellGraphics cells, double cell_aspect) {
    Frame frame = Frame::blank(columns, rows);
    const PictureArea area = picture_area(columns, rows, cell_aspect, cells);
    if (area.columns < 1 || area.rows < 1) {
        return frame;
    }
    // The shown colours (shown_color) straight from the pixels, a call a pixel being most of
    // a frame's time.
    const std::size_t size = static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight;
    const auto background = static_cast<std::uint8_t>(graphics.background());
    std::vector<std::uint8_t> shown(graphics.pixels(), graphics.pixels() + size);
    for (std::uint8_t& pixel : shown) {
        pixel = pixel == 0 ? background : pixel;
    }
    const std::vector<PlacedChar> placed = text_cells(graphics, area.columns, area.rows, shown);

    const bool quadrants = cells == CellGraphics::quadrants;
    const int box_columns = quadrants ? 2 * area.columns : area.columns;
    if (!valid_grid(shown, box_columns, area.rows * 2)) {
        return frame;
    }
    const std::array<std::int64_t, 16> share = color_totals(shown);
    const std::vector<std::uint8_t> boxes = boxes_of(shown, box_columns, area.rows * 2, share);
    const auto box = [&](int bx, int by) {
        return boxes[static_cast<std::size_t>(by) * box_columns + bx];
    };
    for (int r = 0; r < area.rows; ++r) {
        for (int c = 0; c < area.columns; ++c) {
            frame.at(area.left + c + 1, area.top + r + 1) =
                quadrants ? quadrant_cell({box(2 * c, 2 * r), box(2 * c + 1, 2 * r),
                                           box(2 * c, 2 * r + 1), box(2 * c + 1, 2 * r + 1)},
                                          share, bright_backgrounds)
                          : half_block(box(c, 2 * r), box(c, 2 * r + 1), bright_backgrounds);
        }
    }
    for (const PlacedChar& p : placed) {
        frame.at(area.left + p.column + 1, area.top + p.row + 1) = p.cell;
    }
    return frame;
}

}  // namespace platform::terminal
