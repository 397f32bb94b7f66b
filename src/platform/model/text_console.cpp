#include "platform/model/text_console.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

constexpr bool on_screen(int left, int top, int right, int bottom) {
    return left >= 1 && top >= 1 && right <= kTextColumns && bottom <= kTextRows && left <= right &&
           top <= bottom;
}

}  // namespace

TextConsole::TextConsole() = default;

void TextConsole::window(int left, int top, int right, int bottom) {
    if (!on_screen(left, top, right, bottom)) {
        return;
    }
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    cursor_col_ = left;
    cursor_row_ = top;
}

void TextConsole::gotoxy(int column, int row) {
    // Compare in window terms so that huge arguments cannot overflow a sum.
    if (column < 1 || row < 1 || column > right_ - left_ + 1 || row > bottom_ - top_ + 1) {
        return;
    }
    cursor_col_ = left_ + column - 1;
    cursor_row_ = top_ + row - 1;
}

void TextConsole::textcolor(int color) {
    attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | (color & 0x8F));
}

void TextConsole::textbackground(int color) {
    attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((color & 0x07) << 4));
}

void TextConsole::textattr(std::uint8_t attr) {
    attr_ = attr;
}

void TextConsole::clrscr() {
    for (int row = top_; row <= bottom_; ++row) {
        std::fill_n(cells_.begin() + index(left_, row), right_ - left_ + 1, Cell{' ', attr_});
    }
    cursor_col_ = left_;
    cursor_row_ = top_;
}

void TextConsole::clreol() {
    std::fill_n(cells_.begin() + index(cursor_col_, cursor_row_), right_ - cursor_col_ + 1,
                Cell{' ', attr_});
}

void TextConsole::write(std::string_view text, bool scroll) {
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte == '\n') {
            if (cursor_row_ < bottom_) {
                ++cursor_row_;
            } else if (scroll) {
                scroll_up();
            }
            continue;
        }
        if (byte == '\r') {
            cursor_col_ = left_;
            continue;
        }
        cells_[index(cursor_col_, cursor_row_)] = Cell{byte, attr_};
        if (++cursor_col_ <= right_) {
            continue;
        }
        cursor_col_ = left_;
        if (!scroll) {
            continue;
        }
        if (cursor_row_ < bottom_) {
            ++cursor_row_;
        } else {
            scroll_up();
        }
    }
}

void TextConsole::scroll_up() {
    for (int row = top_; row < bottom_; ++row) {
        std::copy_n(cells_.begin() + index(left_, row + 1), right_ - left_ + 1,
                    cells_.begin() + index(left_, row));
    }
    std::fill_n(cells_.begin() + index(left_, bottom_), right_ - left_ + 1, Cell{' ', attr_});
}

bool TextConsole::get_text(int left, int top, int right, int bottom, std::uint8_t* dest) const {
    if (dest == nullptr || !on_screen(left, top, right, bottom)) {
        return false;
    }
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            const Cell& cell = cells_[index(column, row)];
            *dest++ = cell.ch;
            *dest++ = cell.attr;
        }
    }
    return true;
}

bool TextConsole::put_text(int left, int top, int right, int bottom, const std::uint8_t* src) {
    if (src == nullptr || !on_screen(left, top, right, bottom)) {
        return false;
    }
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            Cell& cell = cells_[index(column, row)];
            cell.ch = *src++;
            cell.attr = *src++;
        }
    }
    return true;
}

void TextConsole::reset_cells() {
    cells_.fill(Cell{});
}

std::string TextConsole::dump() const {
    std::string out;
    // Worst case: three UTF-8 bytes a character, plus the hex attributes.
    out.reserve(32 + kTextRows * (kTextColumns * 3 + 1) + kTextRows * (kTextColumns * 2 + 1));

    std::array<char, 48> header{};
    std::snprintf(header.data(), header.size(), "cursor %d %d %d\n", cursor_col_, cursor_row_,
                  static_cast<int>(shape_));
    out += header.data();

    for (int row = 1; row <= kTextRows; ++row) {
        for (int column = 1; column <= kTextColumns; ++column) {
            out += cp437_to_utf8(at(column, row).ch);
        }
        out += '\n';
    }

    static constexpr std::string_view kHex = "0123456789abcdef";
    for (int row = 1; row <= kTextRows; ++row) {
        for (int column = 1; column <= kTextColumns; ++column) {
            const std::uint8_t attr = at(column, row).attr;
            out += kHex[attr >> 4];
            out += kHex[attr & 0x0F];
        }
        out += '\n';
    }
    return out;
}

bool has_blinking_cells(const TextConsole& text) {
    for (int row = 1; row <= kTextRows; ++row) {
        for (int column = 1; column <= kTextColumns; ++column) {
            if ((text.at(column, row).attr & kBlink) != 0) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace platform
