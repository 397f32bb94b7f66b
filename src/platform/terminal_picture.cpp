#include "terminal_picture.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <string_view>
#include <tuple>
#include <utility>

#include "colors.h"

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

// Glyphs recognised in the picture need this many pixels, so that no stray dot or dash of
// a coastline passes for a letter.
constexpr int kMinGlyphPixels = 8;
constexpr int kMaxBlanksInString = 2;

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

std::array<std::int64_t, 16> colour_totals(std::span<const std::uint8_t> shown) {
    std::array<std::int64_t, 16> total{};
    for (const std::uint8_t pixel : shown) {
        ++total[pixel & 15];
    }
    return total;
}

// ---- Letters in the pixels ----

struct GlyphKey {
    std::uint64_t rows;  // row 0 in the top byte
    char ch;
};

struct GlyphTable {
    std::vector<GlyphKey> keys;    // sorted by rows
    std::bitset<256> middle_rows;  // the values of row 3 among them: a quick first test
};

const GlyphTable& glyph_table() {
    static const GlyphTable table = [] {
        GlyphTable t;
        const auto add = [&](char first, char last) {
            for (char ch = first; ch <= last; ++ch) {
                const auto& glyph = glyph8x8(static_cast<unsigned char>(ch));
                std::uint64_t rows = 0;
                int pixels = 0;
                for (const std::uint8_t row : glyph) {
                    rows = (rows << 8) | row;
                    pixels += std::popcount(row);
                }
                if (pixels >= kMinGlyphPixels && glyph[3] != 0) {
                    t.keys.push_back({rows, ch});
                    t.middle_rows.set(glyph[3]);
                }
            }
        };
        add('0', '9');
        add('A', 'Z');
        add('a', 'z');
        std::stable_sort(t.keys.begin(), t.keys.end(),
                         [](const GlyphKey& a, const GlyphKey& b) { return a.rows < b.rows; });
        return t;
    }();
    return table;
}

char glyph_of(std::uint64_t rows) {
    const GlyphTable& table = glyph_table();
    const auto it = std::lower_bound(table.keys.begin(), table.keys.end(), rows,
                                     [](const GlyphKey& k, std::uint64_t r) { return k.rows < r; });
    return it != table.keys.end() && it->rows == rows ? it->ch : '\0';
}

struct Box {
    int x, y, width, height;
    bool overlaps(const Box& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
};

Box run_box(const TextRun& run) {
    return {run.x, run.y, 8 * run.size * static_cast<int>(run.length), 8 * run.size};
}

struct FoundGlyph {
    int x, y, size;
    std::uint8_t color;
    char ch;
};

// Whether the glyph box at (x, y), magnified `size` times, holds exactly `ch` in `color`.
bool whole_glyph(const std::uint8_t* pixels, int x, int y, int size, std::uint8_t color, char ch) {
    const auto& glyph = glyph8x8(static_cast<unsigned char>(ch));
    for (int dy = 0; dy < 8 * size; ++dy) {
        for (int dx = 0; dx < 8 * size; ++dx) {
            const bool on =
                (glyph[static_cast<std::size_t>(dy / size)] & (0x80 >> (dx / size))) != 0;
            if ((pixels[pixel_index(x + dx, y + dy)] == color) != on) {
                return false;
            }
        }
    }
    return true;
}

// Glyphs at magnification `size` whose pixels start at (ox, oy) modulo size.
void find_glyphs(const std::uint8_t* pixels, const std::array<std::int64_t, 16>& totals, int size,
                 int ox, int oy, std::vector<FoundGlyph>& found) {
    const GlyphTable& table = glyph_table();
    const int width = (kGraphicsWidth - ox) / size;
    const int height = (kGraphicsHeight - oy) / size;
    if (width < 8 || height < 8) {
        return;
    }
    // Per sampled pixel, the eight sampled pixels from it rightwards in the colour as bits.
    std::vector<std::uint8_t> window(static_cast<std::size_t>(width) * height);
    for (int color = 0; color < 16; ++color) {
        if (totals[static_cast<std::size_t>(color)] < kMinGlyphPixels) {
            continue;
        }
        for (int j = 0; j < height; ++j) {
            unsigned bits = 0;
            const int y = oy + j * size;
            for (int i = width - 1; i >= 0; --i) {
                const bool on = pixels[pixel_index(ox + i * size, y)] == color;
                bits = (bits >> 1) | (on ? 0x80u : 0u);
                window[static_cast<std::size_t>(j) * width + i] = static_cast<std::uint8_t>(bits);
            }
        }
        for (int j = 0; j + 8 <= height; ++j) {
            for (int i = 0; i + 8 <= width; ++i) {
                if (!table.middle_rows.test(window[static_cast<std::size_t>(j + 3) * width + i])) {
                    continue;
                }
                std::uint64_t rows = 0;
                for (int r = 0; r < 8; ++r) {
                    rows = (rows << 8) | window[static_cast<std::size_t>(j + r) * width + i];
                }
                const char ch = glyph_of(rows);
                const int x = ox + i * size;
                const int y = oy + j * size;
                if (ch != '\0' &&
                    (size == 1 ||
                     whole_glyph(pixels, x, y, size, static_cast<std::uint8_t>(color), ch))) {
                    found.push_back({x, y, size, static_cast<std::uint8_t>(color), ch});
                }
            }
        }
    }
}

// ---- Strings as characters ----

struct PlacedChar {
    int column;  // 0-based from the picture's left edge; may run into the margin
    int row;
    TermCell cell;
};

// The cell (0-based within the area) holding a pixel, rounding down off the surface too.
std::int64_t cell_of(std::int64_t pixel, std::int64_t cells, std::int64_t pixels) {
    const std::int64_t scaled = pixel * cells;
    return scaled >= 0 ? scaled / pixels : -((-scaled + pixels - 1) / pixels);
}

// The cell rows of the runs: texts a few pixels apart, such as the lines of the results
// panel, can fall into the same cell row. Runs that share columns and stand at most a row
// apart form a block whose lines are given a row each, top to bottom, moved up as a whole
// if they would run off the bottom.
std::vector<std::int64_t> run_rows(std::span<const TextRun> runs, const PictureArea& area,
                                   const std::vector<std::int64_t>& first_columns) {
    std::vector<std::int64_t> rows(runs.size());
    std::vector<std::size_t> order(runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        rows[k] = cell_of(runs[k].y, area.rows, kGraphicsHeight);
        order[k] = k;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rows[a] < rows[b]; });
    const auto shares_columns = [&](std::size_t a, std::size_t b) {
        const auto end = [&](std::size_t k) {
            return first_columns[k] + static_cast<std::int64_t>(runs[k].text().size());
        };
        return first_columns[a] < end(b) && first_columns[b] < end(a);
    };
    std::vector<bool> placed(runs.size(), false);
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (placed[order[start]]) {
            continue;
        }
        std::vector<std::size_t> block = {order[start]};
        placed[order[start]] = true;
        for (std::size_t next = start + 1; next < order.size(); ++next) {
            const std::size_t k = order[next];
            if (!placed[k] && shares_columns(block.back(), k) &&
                rows[k] <= rows[block.back()] + 1) {
                block.push_back(k);
                placed[k] = true;
            }
        }
        for (std::size_t i = 1; i < block.size(); ++i) {
            // A text drawn again at the same height is drawn over, not below.
            const bool same_line = runs[block[i]].y == runs[block[i - 1]].y;
            rows[block[i]] =
                same_line ? rows[block[i - 1]] : std::max(rows[block[i]], rows[block[i - 1]] + 1);
        }
        const std::int64_t overflow = rows[block.back()] - (area.rows - 1);
        if (block.size() > 1 && overflow > 0) {
            const std::int64_t shift =
                std::min(overflow, std::max<std::int64_t>(rows[block[0]], 0));
            for (const std::size_t k : block) {
                rows[k] -= shift;
            }
        }
    }
    return rows;
}

// The characters of the runs in their cells, in the order they are to be written, and the
// glyph pixels of those shown painted over in `shown` with the colour behind them.
std::vector<PlacedChar> place_text(std::span<const TextRun> runs, const GraphicsSurface& graphics,
                                   const PictureArea& area, int frame_columns,
                                   std::vector<std::uint8_t>& shown) {
    std::vector<std::int64_t> first_columns(runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        first_columns[k] = cell_of(runs[k].x, area.columns, kGraphicsWidth);
    }
    const std::vector<std::int64_t> rows = run_rows(runs, area, first_columns);
    std::vector<PlacedChar> placed;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const TextRun& run = runs[k];
        const std::int64_t size = run.size;
        const std::int64_t row = rows[k];
        if (row < 0 || row >= area.rows) {
            continue;
        }
        const int fg = run.color == 0 ? graphics.background() : run.color;
        const std::string_view chars = run.text();
        // The colour behind the last character shown, for the blanks between the words.
        int run_bg = -1;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const std::int64_t column = first_columns[k] + static_cast<std::int64_t>(i);
            if (column < 0) {
                continue;
            }
            // Past the picture's right edge the text goes on into the margin, so that the
            // panel's longest line stays whole.
            if (area.left + column >= frame_columns) {
                break;
            }
            const auto& glyph = glyph8x8(static_cast<unsigned char>(chars[i]));
            const std::int64_t left = run.x + static_cast<std::int64_t>(i) * 8 * size;
            int glyph_pixels = 0;
            int still_drawn = 0;
            std::array<int, 16> behind{};
            std::vector<std::size_t> drawn;
            for (std::int64_t dy = 0; dy < 8 * size; ++dy) {
                for (std::int64_t dx = 0; dx < 8 * size; ++dx) {
                    const std::int64_t x = left + dx;
                    const std::int64_t y = run.y + dy;
                    if (x < 0 || x >= kGraphicsWidth || y < 0 || y >= kGraphicsHeight) {
                        continue;
                    }
                    const int xi = static_cast<int>(x);
                    const int yi = static_cast<int>(y);
                    const bool on =
                        (glyph[static_cast<std::size_t>(dy / size)] & (0x80 >> (dx / size))) != 0;
                    const bool ours = graphics.get_pixel(xi, yi) == run.color;
                    if (on) {
                        ++glyph_pixels;
                        if (ours) {
                            ++still_drawn;
                            drawn.push_back(pixel_index(xi, yi));
                        }
                    }
                    if (!ours) {
                        ++behind[static_cast<std::size_t>(graphics.shown_color(xi, yi))];
                    }
                }
            }
            const int cell_column = static_cast<int>(column);
            const int cell_row = static_cast<int>(row);
            if (glyph_pixels == 0) {
                if (chars[i] == ' ' && run_bg >= 0) {
                    placed.push_back({cell_column, cell_row, TermCell::make(" ", fg, run_bg)});
                }
                continue;
            }
            if (2 * still_drawn < glyph_pixels) {
                continue;
            }
            int bg = graphics.background();
            for (std::size_t c = 0; c < behind.size(); ++c) {
                if (behind[c] > behind[static_cast<std::size_t>(bg)]) {
                    bg = static_cast<int>(c);
                }
            }
            run_bg = bg;
            for (const std::size_t at : drawn) {
                shown[at] = static_cast<std::uint8_t>(bg);
            }
            placed.push_back({cell_column, cell_row, TermCell::make(chars.substr(i, 1), fg, bg)});
        }
    }
    return placed;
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
    if (shown.size() != static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight ||
        box_columns < 1 || box_columns > kGraphicsWidth || box_rows < 1 ||
        box_rows > kGraphicsHeight) {
        return {};
    }
    const std::array<std::int64_t, 16> total = colour_totals(shown);
    std::vector<std::uint8_t> boxes(static_cast<std::size_t>(box_columns) * box_rows);
    for (int by = 0; by < box_rows; ++by) {
        const int y0 = by * kGraphicsHeight / box_rows;
        const int y1 = (by + 1) * kGraphicsHeight / box_rows;
        for (int bx = 0; bx < box_columns; ++bx) {
            const int x0 = bx * kGraphicsWidth / box_columns;
            const int x1 = (bx + 1) * kGraphicsWidth / box_columns;
            std::array<std::int64_t, 16> count{};
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    ++count[shown[pixel_index(x, y)] & 15];
                }
            }
            // Compare count / total across colours without division; a tie goes to the colour
            // with more pixels in the box, then to the lower colour number.
            std::size_t best = 16;
            for (std::size_t c = 0; c < 16; ++c) {
                if (count[c] == 0) {
                    continue;
                }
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
            boxes[static_cast<std::size_t>(by) * box_columns + bx] =
                static_cast<std::uint8_t>(best);
        }
    }
    return boxes;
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

std::vector<TextRun> find_drawn_text(const GraphicsSurface& graphics) {
    const std::uint8_t* pixels = graphics.pixels();
    const std::span<const std::uint8_t> all(
        pixels, static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight);
    const std::array<std::int64_t, 16> totals = colour_totals(all);
    std::vector<FoundGlyph> found;
    for (const int size : {2, 1}) {
        for (int oy = 0; oy < size; ++oy) {
            for (int ox = 0; ox < size; ++ox) {
                find_glyphs(pixels, totals, size, ox, oy, found);
            }
        }
    }
    // Recorded strings speak for themselves, and a large glyph's parts are no small ones.
    std::vector<Box> taken;
    for (const TextRun& run : graphics.text_runs()) {
        taken.push_back(run_box(run));
    }
    std::vector<FoundGlyph> kept;
    for (const FoundGlyph& g : found) {
        const Box box{g.x, g.y, 8 * g.size, 8 * g.size};
        if (std::none_of(taken.begin(), taken.end(),
                         [&](const Box& t) { return t.overlaps(box); })) {
            kept.push_back(g);
            taken.push_back(box);
        }
    }
    std::sort(kept.begin(), kept.end(), [](const FoundGlyph& a, const FoundGlyph& b) {
        return std::tie(a.size, a.y, a.x) < std::tie(b.size, b.y, b.x);
    });
    // Glyphs side by side on one line are a string, and so are words a blank or two apart:
    // the string takes a cell a character, so words placed by their own pixels would collide.
    std::vector<TextRun> runs;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const FoundGlyph& g = kept[k];
        const int step = 8 * g.size;
        const int blanks = k > 0 ? (g.x - kept[k - 1].x) / step - 1 : -1;
        const bool joins = k > 0 && kept[k - 1].size == g.size && kept[k - 1].y == g.y &&
                           kept[k - 1].color == g.color && (g.x - kept[k - 1].x) % step == 0 &&
                           blanks >= 0 && blanks <= kMaxBlanksInString &&
                           runs.back().length + blanks < static_cast<int>(TextRun::kMaxLength);
        if (joins) {
            for (int i = 0; i < blanks; ++i) {
                runs.back().chars[runs.back().length++] = ' ';
            }
        } else {
            TextRun run;
            run.x = g.x;
            run.y = g.y;
            run.size = g.size;
            run.color = g.color;
            runs.push_back(run);
        }
        TextRun& run = runs.back();
        run.chars[run.length++] = g.ch;
    }
    return runs;
}

Frame graphics_frame(const GraphicsSurface& graphics, int columns, int rows,
                     bool bright_backgrounds, CellGraphics cells, double cell_aspect) {
    Frame frame = Frame::blank(columns, rows);
    const PictureArea area = picture_area(columns, rows, cell_aspect, cells);
    if (area.columns < 1 || area.rows < 1) {
        return frame;
    }
    std::vector<std::uint8_t> shown(static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight);
    for (int y = 0; y < kGraphicsHeight; ++y) {
        for (int x = 0; x < kGraphicsWidth; ++x) {
            shown[pixel_index(x, y)] = static_cast<std::uint8_t>(graphics.shown_color(x, y));
        }
    }
    std::vector<TextRun> runs = find_drawn_text(graphics);
    const std::span<const TextRun> recorded = graphics.text_runs();
    runs.insert(runs.end(), recorded.begin(), recorded.end());
    const std::vector<PlacedChar> placed = place_text(runs, graphics, area, columns, shown);

    const bool quadrants = cells == CellGraphics::quadrants;
    const int box_columns = quadrants ? 2 * area.columns : area.columns;
    const std::vector<std::uint8_t> boxes = picture_boxes(shown, box_columns, area.rows * 2);
    if (boxes.empty()) {
        return frame;
    }
    const std::array<std::int64_t, 16> share = colour_totals(shown);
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
