#include "terminal_display.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace platform {
namespace terminal {
namespace {

// PC colour order is blue-green-red from bit 0, ANSI order red-green-blue.
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
// Nearest entries of the xterm 256-colour palette to the 16 PC colours (true VGA tones,
// brown instead of olive).
constexpr std::array<int, 16> kXterm256 = {16,  19, 34, 37, 124, 127, 130, 248,
                                           240, 63, 83, 87, 203, 207, 227, 231};

constexpr int kDefaultEscapeDelayMs = 50;
constexpr int kMaxEscapeDelayMs = 30000;

constexpr std::string_view kUpperHalf = "\xE2\x96\x80";  // U+2580
constexpr std::string_view kLowerHalf = "\xE2\x96\x84";  // U+2584
constexpr std::string_view kFullBlock = "\xE2\x96\x88";  // U+2588

// The picture is never scaled up: a cell covers at least one pixel of it.
constexpr int kMaxPictureColumns = kGraphicsWidth;
constexpr int kMaxPictureRows = kGraphicsHeight / 2;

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

}  // namespace

Profile profile_from(const char* term, const char* colorterm, const char* escdelay,
                     const char* tmux) {
    Profile profile;
    const std::string_view name = term != nullptr ? term : "";
    profile.linux_console = name == "linux" || name.starts_with("linux-");
    // The console's 256-colour support is a rough approximation; its 16 colours are exact.
    if (!profile.linux_console && (name.find("256color") != std::string_view::npos ||
                                   (colorterm != nullptr && *colorterm != '\0'))) {
        profile.colors = ColorDepth::xterm256;
    }
    profile.ask_graphics = !profile.linux_console && (tmux == nullptr || *tmux == '\0');
    profile.escape_delay_ms = kDefaultEscapeDelayMs;
    if (escdelay != nullptr && *escdelay != '\0') {
        int value = 0;
        bool digits_only = true;
        for (const char* p = escdelay; *p != '\0'; ++p) {
            if (*p < '0' || *p > '9') {
                digits_only = false;
                break;
            }
            value = std::min(value * 10 + (*p - '0'), kMaxEscapeDelayMs);
        }
        if (digits_only) {
            profile.escape_delay_ms = value;
        }
    }
    return profile;
}

Profile profile_from_environment() {
    return profile_from(std::getenv("TERM"), std::getenv("COLORTERM"), std::getenv("ESCDELAY"),
                        std::getenv("TMUX"));
}

std::string sgr_foreground(int color, ColorDepth depth) {
    color &= 15;
    std::string out;
    if (depth == ColorDepth::xterm256) {
        out = "38;5;";
        append_number(out, kXterm256[static_cast<std::size_t>(color)]);
    } else {
        append_number(out, (color < 8 ? 30 : 90) + kPcToAnsi[static_cast<std::size_t>(color & 7)]);
    }
    return out;
}

std::string sgr_background(int color, ColorDepth depth) {
    color &= 15;
    std::string out;
    if (depth == ColorDepth::xterm256) {
        out = "48;5;";
        append_number(out, kXterm256[static_cast<std::size_t>(color)]);
    } else {
        append_number(out, (color < 8 ? 40 : 100) + kPcToAnsi[static_cast<std::size_t>(color & 7)]);
    }
    return out;
}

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

Frame text_frame(const TextConsole& text, int columns, int rows, bool blink_on) {
    Frame frame = Frame::blank(columns, rows);
    for (int row = 1; row <= std::min(rows, kTextRows); ++row) {
        for (int column = 1; column <= std::min(columns, kTextColumns); ++column) {
            const Cell& cell = text.at(column, row);
            const bool hidden = (cell.attr & kBlink) != 0 && !blink_on;
            frame.at(column, row) = TermCell::make(hidden ? " " : cp437_to_utf8(cell.ch),
                                                   cell.attr & 15, (cell.attr >> 4) & 7);
        }
    }
    frame.cursor_visible = text.cursor_shape() != CursorShape::hidden;
    frame.cursor_column = std::clamp(text.cursor_column(), 1, std::min(columns, kTextColumns));
    frame.cursor_row = std::clamp(text.cursor_row(), 1, std::min(rows, kTextRows));
    return frame;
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

Frame size_notice_frame(int columns, int rows) {
    Frame frame = Frame::blank(columns, rows);
    std::array<char, 80> message{};
    const int length = std::snprintf(message.data(), message.size(),
                                     "Talvoren needs %d x %d, this terminal is %d x %d",
                                     kTextColumns, kTextRows, columns, rows);
    const std::string_view whole(message.data(), static_cast<std::size_t>(std::max(length, 0)));
    std::vector<std::string_view> lines;
    const std::size_t comma = whole.find(", ");
    if (std::cmp_less_equal(whole.size(), columns) || comma == std::string_view::npos) {
        lines.push_back(whole);
    } else {
        lines.push_back(whole.substr(0, comma + 1));
        lines.push_back(whole.substr(comma + 2));
    }
    const int top = std::max((rows - static_cast<int>(lines.size())) / 2, 0) + 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = top + static_cast<int>(i);
        if (row > rows) {
            break;
        }
        const std::string_view line =
            lines[i].substr(0, static_cast<std::size_t>(std::max(columns, 0)));
        const int left = (columns - static_cast<int>(line.size())) / 2 + 1;
        for (std::size_t k = 0; k < line.size(); ++k) {
            frame.at(left + static_cast<int>(k), row) = TermCell::make(line.substr(k, 1), 7, 0);
        }
    }
    return frame;
}

PictureArea picture_area(int columns, int rows) {
    // A terminal cell is about twice as high as wide, so each half is about square and a 4:3
    // picture of r cell rows is 2r * 4 / 3 cells wide.
    PictureArea area;
    area.rows = std::clamp(rows, 0, kMaxPictureRows);
    area.columns = area.rows * 8 / 3;
    if (area.columns > columns) {
        area.columns = std::max(columns, 0);
        area.rows = area.columns * 3 / 8;
    }
    area.columns = std::min(area.columns, kMaxPictureColumns);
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
    std::array<std::int64_t, 16> total{};
    for (const std::uint8_t pixel : shown) {
        ++total[pixel & 15];
    }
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
                    ++count[shown[static_cast<std::size_t>(y) * kGraphicsWidth + x] & 15];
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

Frame graphics_frame(const GraphicsSurface& graphics, int columns, int rows,
                     bool bright_backgrounds) {
    Frame frame = Frame::blank(columns, rows);
    const PictureArea area = picture_area(columns, rows);
    std::vector<std::uint8_t> shown(static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight);
    for (int y = 0; y < kGraphicsHeight; ++y) {
        for (int x = 0; x < kGraphicsWidth; ++x) {
            shown[static_cast<std::size_t>(y) * kGraphicsWidth + x] =
                static_cast<std::uint8_t>(graphics.shown_color(x, y));
        }
    }
    const std::vector<std::uint8_t> boxes = picture_boxes(shown, area.columns, area.rows * 2);
    if (boxes.empty()) {
        return frame;
    }
    const auto box = [&](int column, int half_row) {
        return boxes[static_cast<std::size_t>(half_row) * area.columns + column];
    };
    for (int r = 0; r < area.rows; ++r) {
        for (int c = 0; c < area.columns; ++c) {
            frame.at(area.left + c + 1, area.top + r + 1) =
                half_block(box(c, 2 * r), box(c, 2 * r + 1), bright_backgrounds);
        }
    }
    overlay_text_runs(frame, graphics, area);
    return frame;
}

void overlay_text_runs(Frame& frame, const GraphicsSurface& graphics, const PictureArea& area) {
    if (area.columns < 1 || area.rows < 1 || area.left < 0 || area.top < 0 ||
        area.left + area.columns > frame.columns || area.top + area.rows > frame.rows) {
        return;
    }
    // The cell (0-based within the area) holding a pixel, rounding down off the surface too.
    const auto cell_of = [](std::int64_t pixel, std::int64_t cells, std::int64_t pixels) {
        const std::int64_t scaled = pixel * cells;
        return scaled >= 0 ? scaled / pixels : -((-scaled + pixels - 1) / pixels);
    };
    const std::span<const TextRun> runs = graphics.text_runs();
    // Texts a few pixels apart, such as the lines of the results panel, can fall into the same
    // cell row. Runs that share columns and stand at most a row apart form a block whose
    // lines are given a row each, top to bottom, moved up as a whole if they would run off
    // the bottom.
    std::vector<std::int64_t> rows(runs.size());
    std::vector<std::int64_t> first_columns(runs.size());
    std::vector<std::size_t> order(runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        rows[k] = cell_of(runs[k].y, area.rows, kGraphicsHeight);
        first_columns[k] = cell_of(runs[k].x, area.columns, kGraphicsWidth);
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

    for (std::size_t k = 0; k < runs.size(); ++k) {
        const TextRun& run = runs[k];
        const std::int64_t size = run.size;
        const std::int64_t row = rows[k];
        if (row < 0 || row >= area.rows) {
            continue;
        }
        const std::int64_t first_column = first_columns[k];
        const int fg = run.color == 0 ? graphics.background() : run.color;
        const std::string_view chars = run.text();
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const std::int64_t column = first_column + static_cast<std::int64_t>(i);
            if (column < 0) {
                continue;
            }
            // Past the picture's right edge the text goes on into the margin, so that the
            // panel's longest line stays whole.
            if (area.left + column >= frame.columns) {
                break;
            }
            const auto& glyph = glyph8x8(static_cast<unsigned char>(chars[i]));
            const std::int64_t left = run.x + static_cast<std::int64_t>(i) * 8 * size;
            int glyph_pixels = 0;
            int still_drawn = 0;
            std::array<int, 16> behind{};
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
                        still_drawn += ours ? 1 : 0;
                    }
                    if (!ours) {
                        ++behind[static_cast<std::size_t>(graphics.shown_color(xi, yi))];
                    }
                }
            }
            if (glyph_pixels == 0 || 2 * still_drawn < glyph_pixels) {
                continue;
            }
            int bg = graphics.background();
            for (std::size_t c = 0; c < behind.size(); ++c) {
                if (behind[c] > behind[static_cast<std::size_t>(bg)]) {
                    bg = static_cast<int>(c);
                }
            }
            frame.at(area.left + static_cast<int>(column) + 1,
                     area.top + static_cast<int>(row) + 1) =
                TermCell::make(chars.substr(i, 1), fg, bg);
        }
    }
}

std::string frame_update(const Frame& before, const Frame& after, ColorDepth depth) {
    const bool full = before.columns != after.columns || before.rows != after.rows;
    std::string out;
    bool cursor_shown = before.cursor_visible;
    bool wrote = false;
    // Where the terminal's cursor stands (0: not known) and its colours (-1: not known).
    int at_column = 0;
    int at_row = 0;
    int fg = -1;
    int bg = -1;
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
            if (cell.fg != fg || cell.bg != bg) {
                out += "\x1b[";
                if (!wrote) {
                    // Clears bold, underline and the like that the caller may have left on.
                    out += "0;";
                }
                if (cell.fg != fg) {
                    out += sgr_foreground(cell.fg, depth);
                    if (cell.bg != bg) {
                        out += ';';
                    }
                }
                if (cell.bg != bg) {
                    out += sgr_background(cell.bg, depth);
                }
                out += 'm';
                fg = cell.fg;
                bg = cell.bg;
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

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

}  // namespace terminal

namespace {

using terminal::Frame;

constexpr std::string_view kEnterAlternate = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view kLeaveAlternate = "\x1b[0m\x1b[?25h\x1b[?1049l";
// The Linux console has no alternate screen to give the caller's screen back; it is cleared.
constexpr std::string_view kEnterConsole = "\x1b[?25l";
constexpr std::string_view kLeaveConsole = "\x1b[0m\x1b[?25h\x1b[H\x1b[2J";
// kitty keeps an image until told to delete it.
constexpr std::string_view kLeaveKitty = "\x1b_Ga=d,d=I,i=1,q=2\x1b\\\x1b[0m\x1b[?25h\x1b[?1049l";
static_assert(kLeaveKitty.starts_with(terminal::kKittyDelete) &&
              kLeaveKitty.ends_with(kLeaveAlternate));
// Leaving a picture: the cells under it are drawn afresh on a cleared screen.
constexpr std::string_view kClearScreen = "\x1b[0m\x1b[2J";
// Replies kept while waiting for the device attributes; the rest are not ours.
constexpr std::size_t kMaxReplyBytes = 4096;

constexpr int kBlinkHalfPeriodMs = 267;
constexpr int kMaxColumns = 1000;
constexpr int kMaxRows = 500;
// Escapes handed out after the terminal went away before the program is ended for good.
constexpr int kKeysAfterInputGone = 1000;

constexpr std::array<int, 6> kHandledSignals = {SIGINT,  SIGTERM, SIGHUP,
                                                SIGQUIT, SIGTSTP, SIGWINCH};

// The terminal held by the display in use, as the signal handlers see it. Changed only with
// the handled signals blocked.
struct Held {
    int input_fd = -1;
    int output_fd = -1;
    int wake_fd = -1;
    bool has_termios = false;
    termios saved{};
    termios raw{};
    std::string_view enter;
    std::string_view leave;
    std::array<struct sigaction, kHandledSignals.size()> previous{};
    std::array<bool, kHandledSignals.size()> installed{};
};

Held held;
// The terminal is in the program's modes (raw keyboard, our screen).
volatile std::sig_atomic_t held_active = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t resumed = 0;

// Async-signal-safe.
void write_raw(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Async-signal-safe: the caller's screen, cursor and keyboard modes come back.
void give_back() {
    if (held_active == 0) {
        return;
    }
    held_active = 0;
    write_raw(held.output_fd, held.leave);
    if (held.has_termios) {
        ::tcsetattr(held.input_fd, TCSAFLUSH, &held.saved);
    }
}

// Async-signal-safe.
void take_over() {
    if (held.has_termios) {
        ::tcsetattr(held.input_fd, TCSADRAIN, &held.raw);
    }
    write_raw(held.output_fd, held.enter);
    held_active = 1;
}

// Async-signal-safe: wakes a wait_key blocked in poll.
void wake() {
    if (held.wake_fd >= 0) {
        const char byte = 1;
        if (::write(held.wake_fd, &byte, 1) < 0) {
            // A full pipe already holds a wake-up.
        }
    }
}

void set_default_action(int sig) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
}

void on_ending_signal(int sig) {
    const int saved_errno = errno;
    give_back();
    set_default_action(sig);
    // Delivered once the handler returns, since the signal is blocked until then.
    ::raise(sig);
    errno = saved_errno;
}

void on_stop_signal(int sig) {
    const int saved_errno = errno;
    const bool was_active = held_active != 0;
    give_back();
    struct sigaction ours {};
    ::sigaction(sig, nullptr, &ours);
    set_default_action(sig);
    sigset_t stop{};
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    sigset_t old{};
    ::pthread_sigmask(SIG_UNBLOCK, &stop, &old);
    ::kill(::getpid(), sig);
    // Here again after SIGCONT.
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::sigaction(sig, &ours, nullptr);
    if (was_active) {
        take_over();
        resumed = 1;
        wake();
    }
    errno = saved_errno;
}

void on_resize_signal(int) {
    const int saved_errno = errno;
    resized = 1;
    wake();
    errno = saved_errno;
}

sigset_t handled_signal_set() {
    sigset_t set{};
    sigemptyset(&set);
    for (const int sig : kHandledSignals) {
        sigaddset(&set, sig);
    }
    return set;
}

// Signals the program already handles or ignores are left alone.
void install_handlers() {
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        const int sig = kHandledSignals[i];
        held.installed[i] = false;
        if (::sigaction(sig, nullptr, &held.previous[i]) != 0 ||
            (held.previous[i].sa_flags & SA_SIGINFO) != 0 ||
            held.previous[i].sa_handler != SIG_DFL) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = sig == SIGTSTP    ? on_stop_signal
                            : sig == SIGWINCH ? on_resize_signal
                                              : on_ending_signal;
        action.sa_mask = handled_signal_set();
        action.sa_flags = SA_RESTART;
        held.installed[i] = ::sigaction(sig, &action, nullptr) == 0;
    }
}

void uninstall_handlers() {
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        if (held.installed[i]) {
            ::sigaction(kHandledSignals[i], &held.previous[i], nullptr);
            held.installed[i] = false;
        }
    }
}

// Blocks the handled signals for its lifetime, so the handlers never see `held` half changed.
class SignalsBlocked {
  public:
    SignalsBlocked() {
        const sigset_t set = handled_signal_set();
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

  private:
    sigset_t old_{};
};

// The window's size in pixels as the kernel knows it, 0 x 0 where not.
std::pair<int, int> window_pixels(int output_fd, int input_fd) {
    for (const int fd : {output_fd, input_fd}) {
        winsize size{};
        if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0) {
            return {size.ws_xpixel, size.ws_ypixel};
        }
    }
    return {0, 0};
}

std::pair<int, int> terminal_size(int output_fd, int input_fd) {
    for (const int fd : {output_fd, input_fd}) {
        winsize size{};
        if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
            return {std::min<int>(size.ws_col, kMaxColumns), std::min<int>(size.ws_row, kMaxRows)};
        }
    }
    // Not a terminal (a pipe in a test): the PC's own size.
    return {kTextColumns, kTextRows};
}

void append_cursor_at(std::string& out, int column, int row) {
    std::array<char, 32> move{};
    const int n = std::snprintf(move.data(), move.size(), "\x1b[%d;%dH", row, column);
    out.append(move.data(), static_cast<std::size_t>(n));
}

}  // namespace

TerminalDisplay::TerminalDisplay(int input_fd, int output_fd, terminal::Profile profile)
    : input_fd_(input_fd), output_fd_(output_fd), profile_(profile) {
    std::array<int, 2> pipe_fds{};
    if (::pipe2(pipe_fds.data(), O_NONBLOCK | O_CLOEXEC) == 0) {
        wake_read_.reset(pipe_fds[0]);
        wake_write_.reset(pipe_fds[1]);
    }
    const SignalsBlocked blocked;
    held = Held{};
    held.input_fd = input_fd;
    held.output_fd = output_fd;
    held.wake_fd = wake_write_.get();
    held.has_termios = ::tcgetattr(input_fd, &held.saved) == 0;
    if (held.has_termios) {
        held.raw = held.saved;
        ::cfmakeraw(&held.raw);
        // Ctrl-C and Ctrl-Z keep working; the handlers give the terminal back first.
        held.raw.c_lflag |= ISIG;
    }
    held.enter = profile_.linux_console ? kEnterConsole : kEnterAlternate;
    held.leave = profile_.linux_console ? kLeaveConsole : kLeaveAlternate;
    resized = 0;
    resumed = 0;
    install_handlers();
    take_over();
    // Also on exit() from anywhere, before the display's own destructor might run.
    [[maybe_unused]] static const bool at_exit_registered = std::atexit(give_back) == 0;
    // A pipe never answers; only a terminal in raw mode is asked.
    if (profile_.ask_graphics && held.has_termios) {
        detect_graphics();
    }
    if (graphics_mode_ == terminal::GraphicsMode::kitty) {
        held.leave = kLeaveKitty;
    }
}

void TerminalDisplay::detect_graphics() {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    write_out(terminal::kGraphicsQuery);
    std::string replies;
    const Clock::time_point deadline =
        Clock::now() + milliseconds(terminal::kGraphicsQueryTimeoutMs);
    while (!replies_.attributes_seen && !output_failed_) {
        const auto left = duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            break;
        }
        pollfd in{input_fd_, POLLIN, 0};
        const int ready = ::poll(&in, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0 || (in.revents & POLLIN) == 0) {
            break;
        }
        std::array<char, 256> bytes{};
        const ssize_t n = ::read(input_fd_, bytes.data(), bytes.size());
        if (n <= 0) {
            break;
        }
        // Keys typed meanwhile still count; the decoder swallows the replies among them.
        for (ssize_t i = 0; i < n; ++i) {
            decoder_.feed(static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]));
        }
        last_byte_ = Clock::now();
        if (replies.size() < kMaxReplyBytes) {
            replies.append(bytes.data(), static_cast<std::size_t>(n));
        }
        replies_ = terminal::parse_replies(replies);
    }
    graphics_mode_ = terminal::choose_graphics(replies_);
}

TerminalDisplay::~TerminalDisplay() {
    release();
}

bool TerminalDisplay::available() {
    return ::isatty(0) == 1 && ::isatty(1) == 1;
}

void TerminalDisplay::release() {
    if (released_) {
        return;
    }
    released_ = true;
    const SignalsBlocked blocked;
    // Leaving with a kitty picture deletes it (part of held.leave).
    give_back();
    uninstall_handlers();
    held.wake_fd = -1;
}

void TerminalDisplay::present(ScreenMode mode, const TextConsole& text,
                              const GraphicsSurface& graphics) {
    if (released_) {
        return;
    }
    mode_ = mode;
    text_ = &text;
    graphics_ = &graphics;
    repaint();
}

bool TerminalDisplay::blink_phase_on(Clock::time_point now) const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - started_).count();
    return (ms / kBlinkHalfPeriodMs) % 2 == 0;
}

std::string TerminalDisplay::picture_image(int columns, int rows) const {
    std::string out;
    if (graphics_mode_ == terminal::GraphicsMode::kitty) {
        const terminal::PictureArea area = terminal::picture_area(columns, rows);
        append_cursor_at(out, area.left + 1, area.top + 1);
        out += terminal::encode_kitty(*graphics_, area.columns, area.rows);
    } else if (graphics_mode_ == terminal::GraphicsMode::sixel) {
        const auto [width, height] = window_pixels(output_fd_, input_fd_);
        const int scale = terminal::sixel_scale(
            terminal::terminal_pixels(columns, rows, width, height, replies_), replies_);
        if (scale > 0) {
            out = "\x1b[1;1H" + terminal::encode_sixel(*graphics_, scale);
        }
    }
    return out;
}

void TerminalDisplay::repaint() {
    if (released_ || text_ == nullptr || graphics_ == nullptr) {
        return;
    }
    if (resized != 0 || resumed != 0) {
        // The terminal's contents are not what we last drew: draw every cell.
        resized = 0;
        resumed = 0;
        shown_ = Frame{};
        shown_image_.clear();
    }
    const auto [columns, rows] = terminal_size(output_fd_, input_fd_);
    Frame next;
    std::string image;
    shown_blinks_ = false;
    if (columns < kTextColumns || rows < kTextRows) {
        next = terminal::size_notice_frame(columns, rows);
    } else if (mode_ == ScreenMode::text) {
        shown_blinks_ = terminal::has_blinking_cells(*text_);
        shown_blink_on_ = blink_phase_on(Clock::now());
        next = terminal::text_frame(*text_, columns, rows, shown_blink_on_);
    } else {
        image = picture_image(columns, rows);
        next = image.empty()
                   ? terminal::graphics_frame(*graphics_, columns, rows, !profile_.linux_console)
                   : Frame::blank(columns, rows);
    }
    std::string out;
    if (image.empty() && !shown_image_.empty()) {
        if (graphics_mode_ == terminal::GraphicsMode::kitty) {
            out += terminal::kKittyDelete;
        }
        out += kClearScreen;
        shown_ = Frame{};
        shown_image_.clear();
    }
    out += terminal::frame_update(shown_, next, profile_.colors);
    shown_ = std::move(next);
    // An unchanged picture is not sent again.
    if (!image.empty() && image != shown_image_) {
        out += image;
        shown_image_ = std::move(image);
    }
    write_out(out);
}

void TerminalDisplay::write_out(std::string_view bytes) {
    while (!output_failed_ && !bytes.empty()) {
        const ssize_t n = ::write(output_fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            pollfd out{output_fd_, POLLOUT, 0};
            if (::poll(&out, 1, 1000) > 0) {
                continue;
            }
        }
        // The terminal is gone or stuck; the keys will tell the program.
        output_failed_ = true;
    }
}

void TerminalDisplay::read_input() {
    std::array<std::uint8_t, 256> bytes{};
    const ssize_t n = ::read(input_fd_, bytes.data(), bytes.size());
    if (n > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            decoder_.feed(bytes[static_cast<std::size_t>(i)]);
        }
        last_byte_ = Clock::now();
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    input_gone_ = true;
    decoder_.timeout();
}

Key TerminalDisplay::wait_key() {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    for (;;) {
        if (const std::optional<Key> key = decoder_.next()) {
            return *key;
        }
        if (released_) {
            return Key::plain(kKeyEscape);
        }
        if (input_gone_) {
            // End of input or a read error: the terminal has gone. Escapes let the program
            // leave through its normal exit path instead of waiting for ever; one that
            // keeps asking regardless is ended here.
            if (++keys_since_input_gone_ > kKeysAfterInputGone) {
                release();
                std::fputs("talvoren: the terminal has gone away\n", stderr);
                std::exit(1);
            }
            return Key::plain(kKeyEscape);
        }
        if (resized != 0 || resumed != 0) {
            repaint();
        }
        const Clock::time_point now = Clock::now();
        int timeout_ms = -1;
        if (decoder_.pending()) {
            const auto waited = duration_cast<milliseconds>(now - last_byte_).count();
            if (waited >= profile_.escape_delay_ms) {
                decoder_.timeout();
                continue;
            }
            timeout_ms = static_cast<int>(profile_.escape_delay_ms - waited);
        }
        if (shown_blinks_) {
            if (blink_phase_on(now) != shown_blink_on_) {
                repaint();
                continue;
            }
            const auto elapsed = duration_cast<milliseconds>(now - started_).count();
            const int to_toggle =
                kBlinkHalfPeriodMs - static_cast<int>(elapsed % kBlinkHalfPeriodMs);
            timeout_ms = timeout_ms < 0 ? to_toggle : std::min(timeout_ms, to_toggle);
        }
        std::array<pollfd, 2> fds{{{input_fd_, POLLIN, 0}, {wake_read_.get(), POLLIN, 0}}};
        const nfds_t count = wake_read_.get() >= 0 ? 2 : 1;
        const int ready = ::poll(fds.data(), count, timeout_ms);
        if (ready < 0) {
            if (errno != EINTR && errno != EAGAIN) {
                input_gone_ = true;
                decoder_.timeout();
            }
            continue;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            std::array<char, 64> drain{};
            while (::read(wake_read_.get(), drain.data(), drain.size()) > 0) {
            }
        }
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) {
            read_input();
        }
    }
}

}  // namespace platform
