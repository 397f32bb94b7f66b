#include <algorithm>
#include <bit>
#include <bitset>
#include <cstring>
#include <tuple>

#include "platform/terminal/terminal_text.h"

namespace platform::terminal {
namespace {

// Glyphs recognised in the picture need this many pixels, so that no stray dot or dash of
// a coastline passes for a letter.
constexpr int kMinGlyphPixels = 8;
constexpr int kMaxBlanksInString = 2;

std::size_t pixel_index(int x, int y) {
    return static_cast<std::size_t>(y) * kGraphicsWidth + static_cast<std::size_t>(x);
}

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
    bool operator==(const Box&) const = default;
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

std::vector<Box> recorded_boxes(const GraphicsSurface& graphics) {
    std::vector<Box> boxes;
    for (const TextRun& run : graphics.text_runs()) {
        boxes.push_back(run_box(run));
    }
    return boxes;
}

// A picture whose letters were found, and what was found: the pixels and the boxes of the
// recorded strings are all that finding them reads.
struct FoundText {
    std::vector<std::uint8_t> pixels;
    std::vector<Box> recorded;
    std::vector<TextRun> runs;
};

// The last few pictures, most recent first: a frame of the map usually shows one of them.
constexpr std::size_t kRememberedPictures = 4;
std::vector<FoundText> remembered_text;

}  // namespace

std::vector<TextRun> drawn_text(const GraphicsSurface& graphics) {
    const std::size_t size = static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight;
    const std::vector<Box> recorded = recorded_boxes(graphics);
    const auto same = [&](const FoundText& f) {
        return f.recorded == recorded && std::memcmp(f.pixels.data(), graphics.pixels(), size) == 0;
    };
    const auto it = std::find_if(remembered_text.begin(), remembered_text.end(), same);
    if (it != remembered_text.end()) {
        std::rotate(remembered_text.begin(), it, it + 1);
        return remembered_text.front().runs;
    }
    if (remembered_text.size() == kRememberedPictures) {
        remembered_text.pop_back();
    }
    remembered_text.insert(
        remembered_text.begin(),
        FoundText{
            {graphics.pixels(), graphics.pixels() + size}, recorded, find_drawn_text(graphics)});
    return remembered_text.front().runs;
}

std::vector<TextRun> find_drawn_text(const GraphicsSurface& graphics) {
    const std::uint8_t* pixels = graphics.pixels();
    const std::span<const std::uint8_t> all(
        pixels, static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight);
    std::array<std::int64_t, 16> totals{};
    for (const std::uint8_t pixel : all) {
        ++totals[pixel & 15];
    }
    std::vector<FoundGlyph> found;
    for (const int size : {2, 1}) {
        for (int oy = 0; oy < size; ++oy) {
            for (int ox = 0; ox < size; ++ox) {
                find_glyphs(pixels, totals, size, ox, oy, found);
            }
        }
    }
    // Recorded strings speak for themselves, and a large glyph's parts are no small ones.
    std::vector<Box> taken = recorded_boxes(graphics);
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

}  // namespace platform::terminal
