#include "platform/terminal/terminal_frame.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace platform::terminal {
namespace {

void append_number(std::string& out, int value) {
    std::array<char, 16> digits{};
    const int n = std::snprintf(digits.data(), digits.size(), "%d", value);
    out.append(digits.data(), static_cast<std::size_t>(n));
}

void append_cursor_move(std::string& out, int column, int row) {
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, column);
    out += 'H';
}

// Characters that show nothing: NUL, blank and the PC's non-breaking blank.
bool blank_char(std::uint8_t ch) {
    return ch == 0 || ch == ' ' || ch == 0xFF;
}

bool blank_row(const TextConsole& text, int row) {
    for (int column = 1; column <= kTextColumns; ++column) {
        if (!blank_char(text.at(column, row).ch)) {
            return false;
        }
    }
    return true;
}

bool same_rows(const TextConsole& text, int a, int b) {
    for (int column = 1; column <= kTextColumns; ++column) {
        const Cell& x = text.at(column, a);
        const Cell& y = text.at(column, b);
        if (x.ch != y.ch || x.attr != y.attr) {
            return false;
        }
    }
    return true;
}

// Splits a message into lines of at most `width` characters at blanks (a longer word is cut).
std::vector<std::string> wrap(std::string_view message, int width) {
    std::vector<std::string> lines;
    const auto limit = static_cast<std::size_t>(std::max(width, 1));
    std::string line;
    std::size_t at = 0;
    while (at < message.size()) {
        std::size_t end = message.find(' ', at);
        end = end == std::string_view::npos ? message.size() : end;
        std::string_view word = message.substr(at, end - at);
        at = end + 1;
        while (!word.empty()) {
            const std::size_t room =
                line.empty() ? limit : limit - std::min(limit, line.size() + 1);
            if (word.size() <= room) {
                line += line.empty() ? "" : " ";
                line += word;
                word = {};
            } else if (line.empty()) {
                lines.push_back(std::string(word.substr(0, limit)));
                word.remove_prefix(limit);
            } else {
                lines.push_back(std::move(line));
                line.clear();
            }
        }
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

TermCell TermCell::make(std::string_view glyph, int fg, int bg) {
    TermCell cell;
    cell.fg = static_cast<std::uint8_t>(fg & 15);
    cell.bg = static_cast<std::uint8_t>(bg & 15);
    // A control character would be obeyed by the terminal instead of shown.
    const bool printable = !glyph.empty() && glyph.size() <= cell.glyph.size() &&
                           std::none_of(glyph.begin(), glyph.end(), [](char c) {
                               const auto byte = static_cast<unsigned char>(c);
                               return byte < 0x20 || byte == 0x7F;
                           });
    if (printable) {
        std::copy(glyph.begin(), glyph.end(), cell.glyph.begin());
        cell.glyph_size = static_cast<std::uint8_t>(glyph.size());
    }
    return cell;
}

Frame Frame::blank(int columns, int rows) {
    Frame frame;
    frame.columns = std::max(columns, 0);
    frame.rows = std::max(rows, 0);
    frame.cells.assign(static_cast<std::size_t>(frame.columns) * frame.rows, TermCell{});
    return frame;
}

int omitted_text_row(const TextConsole& text) {
    const bool cursor_shown = text.cursor_shape() != CursorShape::hidden;
    const int cursor_row = std::clamp(text.cursor_row(), 1, kTextRows);
    const auto may_go = [&](int row) {
        return blank_row(text, row) && !(cursor_shown && row == cursor_row);
    };
    for (const int row : {kTextRows, 1}) {
        if (may_go(row)) {
            return row;
        }
    }
    for (int row = kTextRows - 1; row > 1; --row) {
        if (may_go(row) && (same_rows(text, row, row - 1) || same_rows(text, row, row + 1))) {
            return row;
        }
    }
    for (int row = kTextRows - 1; row > 1; --row) {
        if (may_go(row)) {
            return row;
        }
    }
    return cursor_row > kTextRows / 2 ? 1 : kTextRows;
}

Frame text_frame(const TextConsole& text, int columns, int rows, bool blink_on) {
    Frame frame = Frame::blank(columns, rows);
    const int omitted = rows < kTextRows ? omitted_text_row(text) : 0;
    // The terminal row showing a text row.
    const auto shown_row = [&](int row) { return omitted != 0 && row > omitted ? row - 1 : row; };
    for (int row = 1; row <= kTextRows; ++row) {
        if (row == omitted || shown_row(row) > rows) {
            continue;
        }
        for (int column = 1; column <= std::min(columns, kTextColumns); ++column) {
            const Cell& cell = text.at(column, row);
            const bool hidden = (cell.attr & kBlink) != 0 && !blink_on;
            frame.at(column, shown_row(row)) = TermCell::make(hidden ? " " : cp437_to_utf8(cell.ch),
                                                              cell.attr & 15, (cell.attr >> 4) & 7);
        }
    }
    frame.cursor_visible = text.cursor_shape() != CursorShape::hidden;
    frame.cursor_column = std::clamp(text.cursor_column(), 1, std::min(columns, kTextColumns));
    frame.cursor_row = std::clamp(shown_row(text.cursor_row()), 1, std::min(rows, kTextRows));
    return frame;
}

Frame size_notice_frame(int columns, int rows) {
    Frame frame = Frame::blank(columns, rows);
    std::array<char, 96> size{};
    const int length =
        std::snprintf(size.data(), size.size(), "Talvoren needs %d x %d, this terminal is %d x %d.",
                      kMinColumns, kMinRows, columns, rows);
    std::vector<std::string> lines =
        wrap(std::string_view(size.data(), static_cast<std::size_t>(std::max(length, 0))), columns);
    for (std::string& line :
         wrap("Make the window larger and Talvoren goes on at once.", columns)) {
        lines.push_back(std::move(line));
    }
    const int top = std::max((rows - static_cast<int>(lines.size())) / 2, 0) + 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = top + static_cast<int>(i);
        if (row > rows) {
            break;
        }
        const std::string_view line = lines[i];
        const int left = (columns - static_cast<int>(line.size())) / 2 + 1;
        for (std::size_t k = 0; k < line.size(); ++k) {
            frame.at(left + static_cast<int>(k), row) = TermCell::make(line.substr(k, 1), 7, 0);
        }
    }
    return frame;
}

std::string frame_update(const Frame& before, const Frame& after, ColorDepth depth) {
    const bool full = before.columns != after.columns || before.rows != after.rows;
    std::string out;
    bool cursor_shown = before.cursor_visible;
    bool wrote = false;
    // Where the terminal's cursor stands (0: not known), its colours (-1: not known) and
    // boldness (known from the reset at the first cell written).
    int at_column = 0;
    int at_row = 0;
    int fg = -1;
    int bg = -1;
    bool bold = false;
    for (int row = 1; row <= after.rows; ++row) {
        for (int column = 1; column <= after.columns; ++column) {
            const TermCell& cell = after.at(column, row);
            if (!full && before.at(column, row) == cell) {
                continue;
            }
            if (cursor_shown) {
                // A cursor jumping around while cells change would flicker.
                out += "\x1b[?25l";
                cursor_shown = false;
            }
            if (column != at_column || row != at_row) {
                append_cursor_move(out, column, row);
            }
            if (cell.fg != fg || cell.bg != bg || cell.bold != bold) {
                std::string params;
                const auto add = [&](std::string_view param) {
                    params += params.empty() ? "" : ";";
                    params += param;
                };
                if (!wrote) {
                    // Clears bold, underline and the like that the caller may have left on.
                    add("0");
                    bold = false;
                }
                if (cell.bold != bold) {
                    add(cell.bold ? "1" : "22");
                }
                if (cell.fg != fg) {
                    add(sgr_foreground(cell.fg, depth));
                }
                if (cell.bg != bg) {
                    add(sgr_background(cell.bg, depth));
                }
                out += "\x1b[";
                out += params;
                out += 'm';
                fg = cell.fg;
                bg = cell.bg;
                bold = cell.bold;
            }
            out += cell.text();
            wrote = true;
            at_row = row;
            at_column = column + 1;
            if (at_column > after.columns) {
                // The cursor waits in the last column for a possible wrap.
                at_row = 0;
            }
        }
    }
    if (after.cursor_visible) {
        const bool moved =
            before.cursor_column != after.cursor_column || before.cursor_row != after.cursor_row;
        if (wrote || full || moved || !cursor_shown) {
            append_cursor_move(out, after.cursor_column, after.cursor_row);
        }
        if (!cursor_shown) {
            out += "\x1b[?25h";
        }
    } else if (cursor_shown) {
        out += "\x1b[?25l";
    }
    return out;
}

}  // namespace platform::terminal
