#include "platform/terminal/terminal_text.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace platform::terminal {
namespace {

// Rounds up, for numerators of either sign and a positive divisor.
std::int64_t ceil_div(std::int64_t numerator, std::int64_t divisor) {
    return numerator >= 0 ? (numerator + divisor - 1) / divisor : -(-numerator / divisor);
}

// What is left of one character of a string on the picture.
struct CharLook {
    bool blank = true;               // no glyph pixel on the surface: a blank between words
    bool shown = true;               // at least half its glyph pixels still in the string's colour
    int behind = 0;                  // the colour most of the rest of its box shows
    std::vector<std::size_t> drawn;  // its glyph pixels still in the string's colour
};

CharLook look_at(const GraphicsSurface& graphics, const TextRun& run, std::size_t index) {
    const auto& glyph = glyph8x8(static_cast<unsigned char>(run.chars[index]));
    const std::int64_t size = run.size;
    const std::int64_t left = run.x + static_cast<std::int64_t>(index) * 8 * size;
    int glyph_pixels = 0;
    std::array<int, 16> behind{};
    CharLook look;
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
                    look.drawn.push_back(static_cast<std::size_t>(yi) * kGraphicsWidth +
                                         static_cast<std::size_t>(xi));
                }
            }
            if (!ours) {
                ++behind[static_cast<std::size_t>(graphics.shown_color(xi, yi))];
            }
        }
    }
    look.blank = glyph_pixels == 0;
    look.shown = 2 * static_cast<int>(look.drawn.size()) >= glyph_pixels;
    look.behind = graphics.background();
    for (std::size_t c = 0; c < behind.size(); ++c) {
        if (behind[c] > behind[static_cast<std::size_t>(look.behind)]) {
            look.behind = static_cast<int>(c);
        }
    }
    return look;
}

// A string's characters with a part of their box on the surface, and what is left of each.
struct RunLook {
    std::size_t first = 0;
    std::size_t end = 0;
    std::vector<CharLook> chars;  // from `first`
    bool anything_shown = false;
};

RunLook look_at(const GraphicsSurface& graphics, const TextRun& run) {
    RunLook look;
    const std::int64_t step = 8 * static_cast<std::int64_t>(run.size);
    const auto on_surface = [&](std::size_t i) {
        const std::int64_t left = run.x + static_cast<std::int64_t>(i) * step;
        return left + step > 0 && left < kGraphicsWidth;
    };
    const std::size_t length = run.text().size();
    while (look.first < length && !on_surface(look.first)) {
        ++look.first;
    }
    look.end = look.first;
    while (look.end < length && on_surface(look.end)) {
        look.chars.push_back(look_at(graphics, run, look.end));
        look.anything_shown =
            look.anything_shown || (!look.chars.back().blank && look.chars.back().shown);
        ++look.end;
    }
    return look;
}

}  // namespace

std::vector<TextCells> place_texts(std::span<const TextBox> texts, int columns, int rows) {
    const std::size_t count = texts.size();
    std::vector<TextCells> cells(count, TextCells{0, -1});
    if (columns < 1 || rows < 1) {
        return cells;
    }
    std::vector<std::int64_t> first(count);
    std::vector<std::int64_t> last(count);
    std::vector<int> desired(count);
    std::vector<int> row(count);
    for (std::size_t k = 0; k < count; ++k) {
        const TextBox& t = texts[k];
        const std::int64_t length = std::max(t.length, 1);
        // The cell nearest to (box centre - length / 2), the box centre being
        // (2 x + width) x columns / (2 x 640) in cells; the row likewise for one cell.
        const std::int64_t start =
            ceil_div((2 * std::int64_t{t.x} + t.width) * columns - kGraphicsWidth * (length + 1),
                     2 * kGraphicsWidth);
        first[k] = std::clamp<std::int64_t>(start, 0, std::max<std::int64_t>(columns - length, 0));
        last[k] = first[k] + length - 1;
        const std::int64_t middle = ceil_div(
            (2 * std::int64_t{t.y} + t.height) * rows - 2 * kGraphicsHeight, 2 * kGraphicsHeight);
        desired[k] = static_cast<int>(std::clamp<std::int64_t>(middle, 0, rows - 1));
        row[k] = desired[k];
    }
    const auto near = [&](std::size_t a, std::size_t b) {
        return first[b] - last[a] - 1 < kTextGap && first[a] - last[b] - 1 < kTextGap;
    };
    const auto same_line = [&](std::size_t a, std::size_t b) {
        return texts[a].y == texts[b].y && texts[a].height == texts[b].height;
    };
    const auto middle = [&](std::size_t k) {
        return 2 * std::int64_t{texts[k].y} + texts[k].height;
    };
    // Row `at` is free for string k of the strings before `end`; past the bottom row
    // everything is, for the moment.
    const auto free = [&](std::size_t k, std::size_t end, int at) {
        if (at < 0) {
            return false;
        }
        for (std::size_t j = 0; j < end && at < rows; ++j) {
            if (j != k && row[j] == at && near(j, k) && !same_line(j, k)) {
                return false;
            }
        }
        return true;
    };
    // A column of lines that passes the bottom row is laid again from the bottom up, each
    // line above the next, clear of the strings before it.
    const auto fit = [&](std::size_t begin, std::size_t end) {
        if (row[end - 1] < rows) {
            return;
        }
        for (std::size_t i = end; i-- > begin;) {
            const int limit = i + 1 == end          ? rows - 1
                              : same_line(i, i + 1) ? row[i + 1]
                                                    : row[i + 1] - 1;
            row[i] = std::min(row[i], limit);
            while (row[i] >= 0 && !free(i, begin, row[i])) {
                --row[i];
            }
        }
    };
    std::size_t column_start = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const bool follows =
            k > 0 && near(k - 1, k) && (same_line(k - 1, k) || desired[k - 1] <= desired[k]);
        if (follows) {
            // Below the line before it, at the first row free of the strings before.
            row[k] = same_line(k - 1, k) ? row[k - 1] : std::max(desired[k], row[k - 1] + 1);
            while (!free(k, k, row[k])) {
                ++row[k];
            }
            continue;
        }
        if (k > 0) {
            fit(column_start, k);
        }
        column_start = k;
        std::size_t blocker = 0;
        while (blocker < k &&
               (row[blocker] != row[k] || !near(blocker, k) || same_line(blocker, k))) {
            ++blocker;
        }
        if (blocker == k) {
            continue;
        }
        // The nearest free row, on the string's own side of the one in its way.
        const int towards = middle(k) < middle(blocker) ? -1 : 1;
        const auto open = [&](int at) { return at < rows && free(k, k, at); };
        for (int distance = 1; distance < rows; ++distance) {
            if (open(desired[k] + towards * distance)) {
                row[k] = desired[k] + towards * distance;
                break;
            }
            if (open(desired[k] - towards * distance)) {
                row[k] = desired[k] - towards * distance;
                break;
            }
        }
    }
    if (count > 0) {
        fit(column_start, count);
    }
    for (std::size_t k = 0; k < count; ++k) {
        if (row[k] >= 0 && row[k] < rows) {
            cells[k] = {static_cast<int>(first[k]), row[k]};
        }
    }
    return cells;
}

std::vector<PlacedChar> text_cells(const GraphicsSurface& graphics, int columns, int rows,
                                   std::vector<std::uint8_t>& shown) {
    // The program's own strings first: where a found letter meets one, the letter moves.
    std::vector<TextRun> runs(graphics.text_runs().begin(), graphics.text_runs().end());
    const std::size_t recorded = runs.size();
    const std::vector<TextRun> found = drawn_text(graphics);
    runs.insert(runs.end(), found.begin(), found.end());

    std::vector<RunLook> looks;
    std::vector<TextBox> boxes;
    std::vector<std::size_t> placed_runs;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        RunLook look = look_at(graphics, runs[k]);
        if (!look.anything_shown) {
            continue;
        }
        const TextRun& run = runs[k];
        const int step = 8 * run.size;
        const int length = static_cast<int>(look.end - look.first);
        boxes.push_back(
            {run.x + static_cast<int>(look.first) * step, run.y, length * step, step, length});
        looks.push_back(std::move(look));
        placed_runs.push_back(k);
    }
    const std::vector<TextCells> cells = place_texts(boxes, columns, rows);

    std::vector<PlacedChar> placed;
    const auto write = [&](std::size_t b) {
        const TextRun& run = runs[placed_runs[b]];
        const RunLook& look = looks[b];
        if (cells[b].row < 0) {
            return;
        }
        const int fg = run.color == 0 ? graphics.background() : run.color;
        // The colour behind the last character shown, for the blanks between the words.
        int run_bg = -1;
        for (std::size_t i = 0; i < look.chars.size(); ++i) {
            const int column = cells[b].column + static_cast<int>(i);
            if (column >= columns) {
                break;
            }
            const CharLook& c = look.chars[i];
            const char ch = run.chars[look.first + i];
            TermCell cell;
            if (c.blank) {
                if (ch != ' ' || run_bg < 0) {
                    continue;
                }
                cell = TermCell::make(" ", fg, run_bg);
            } else {
                if (!c.shown) {
                    continue;
                }
                run_bg = c.behind;
                for (const std::size_t at : c.drawn) {
                    shown[at] = static_cast<std::uint8_t>(c.behind);
                }
                cell = TermCell::make(std::string_view(&ch, 1), fg, c.behind);
            }
            // A magnified string stands out from the rest as it does on the picture.
            cell.bold = run.size >= 2;
            placed.push_back({column, cells[b].row, cell});
        }
    };
    // Written found letters first, so that a string of the program's wins any cell shared.
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        if (placed_runs[b] >= recorded) {
            write(b);
        }
    }
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        if (placed_runs[b] < recorded) {
            write(b);
        }
    }
    return placed;
}

}  // namespace platform::terminal
