#include "platform/terminal/terminal_display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/terminal/terminal_hold.h"

namespace platform {
namespace {

using terminal::Frame;

// The caller's title is saved on entry and comes back first thing on leaving.
constexpr std::string_view kEnterAlternate = "\x1b[?1049h\x1b[?25l\x1b[22;0t";
constexpr std::string_view kLeaveAlternate = "\x1b[23;0t\x1b[0m\x1b[?25h\x1b[?1049l";
static_assert(kEnterAlternate.ends_with(terminal::kPushTitle) &&
              kLeaveAlternate.starts_with(terminal::kPopTitle));
// The Linux console has no alternate screen to give the caller's screen back; it is cleared.
constexpr std::string_view kEnterConsole = "\x1b[?25l";
constexpr std::string_view kLeaveConsole = "\x1b[0m\x1b[?25h\x1b[H\x1b[2J";
// kitty keeps an image until told to delete it.
constexpr std::string_view kLeaveKitty =
    "\x1b[23;0t\x1b_Ga=d,d=I,i=1,q=2\x1b\\\x1b[0m\x1b[?25h\x1b[?1049l";
static_assert(kLeaveKitty.substr(terminal::kPopTitle.size()).starts_with(terminal::kKittyDelete) &&
              kLeaveKitty.ends_with(kLeaveAlternate.substr(terminal::kPopTitle.size())));
// Leaving a picture: the cells under it are drawn afresh on a cleared screen.
constexpr std::string_view kClearScreen = "\x1b[0m\x1b[2J";
// Replies kept while waiting for the device attributes; the rest are not ours.
constexpr std::size_t kMaxReplyBytes = 4096;

constexpr int kBlinkHalfPeriodMs = 267;
constexpr int kMaxColumns = 1000;
constexpr int kMaxRows = 500;
// Escapes handed out after the terminal went away before the program is ended for good.
constexpr int kKeysAfterInputGone = 1000;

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
    const bool is_terminal =
        terminal::hold_terminal(input_fd, output_fd, wake_write_.get(),
                                profile_.linux_console ? kEnterConsole : kEnterAlternate,
                                profile_.linux_console ? kLeaveConsole : kLeaveAlternate);
    // A pipe never answers; only a terminal in raw mode is asked.
    if (profile_.ask_terminal && is_terminal) {
        ask_terminal();
    }
    if (graphics_mode_ == terminal::GraphicsMode::kitty) {
        terminal::set_leaving(kLeaveKitty);
    }
}

void TerminalDisplay::ask_terminal() {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    // The device attributes at the end of the graphics query answer last, for both.
    write_out(std::string(terminal::kColorQuery) + std::string(terminal::kGraphicsQuery));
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
    profile_.colors = terminal::color_depth(profile_.colors, replies_.colors);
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
    // Leaving with a kitty picture deletes it (part of what leaving writes).
    terminal::release_terminal();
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

double TerminalDisplay::cell_aspect(int columns, int rows) const {
    const auto [width, height] = window_pixels(output_fd_, input_fd_);
    if (width <= 0 || height <= 0 || columns <= 0 || rows <= 0) {
        return terminal::kDefaultCellAspect;
    }
    return (static_cast<double>(height) / rows) / (static_cast<double>(width) / columns);
}

std::string TerminalDisplay::picture_image(int columns, int rows, terminal::RowSpan* shown) const {
    *shown = {1, rows};
    if (graphics_mode_ == terminal::GraphicsMode::half_blocks) {
        return {};
    }
    const auto [width, height] = window_pixels(output_fd_, input_fd_);
    const terminal::TerminalPixels pixels =
        terminal::terminal_pixels(columns, rows, width, height, replies_);
    if (graphics_mode_ == terminal::GraphicsMode::kitty &&
        (pixels.width <= 0 || pixels.height <= 0)) {
        // Without the pixels, kitty scales the picture to the cells the blocks would take.
        const terminal::PictureArea area =
            terminal::picture_area(columns, rows, cell_aspect(columns, rows));
        *shown = {area.top + 1, area.top + area.rows};
        std::string out;
        append_cursor_at(out, area.left + 1, area.top + 1);
        return out + terminal::encode_kitty(*graphics_, area.columns, area.rows);
    }
    const terminal::ImagePlacement placement =
        terminal::image_placement(pixels, replies_, graphics_mode_);
    if (pixels.rows > 0 && pixels.height >= pixels.rows) {
        const int cell_height = pixels.height / pixels.rows;
        *shown = {placement.row,
                  placement.row + (placement.height + cell_height - 1) / cell_height - 1};
    }
    return terminal::image_commands(*graphics_, placement, graphics_mode_, replies_);
}

void TerminalDisplay::repaint() {
    if (released_ || text_ == nullptr || graphics_ == nullptr) {
        return;
    }
    if (terminal::take_redraw()) {
        // The terminal's contents are not what we last drew: draw every cell.
        shown_ = Frame{};
        shown_image_.clear();
        shown_title_.clear();
    }
    show_title();
    const auto [columns, rows] = terminal_size(output_fd_, input_fd_);
    Frame next;
    std::string image;
    // The rows the screen takes, outside which the status line may go.
    terminal::RowSpan shown{1, rows};
    shown_blinks_ = false;
    if (columns < terminal::kMinColumns || rows < terminal::kMinRows) {
        next = terminal::size_notice_frame(columns, rows);
    } else if (mode_ == ScreenMode::text) {
        shown_blinks_ = has_blinking_cells(*text_);
        shown_blink_on_ = blink_phase_on(Clock::now());
        next = terminal::text_frame(*text_, columns, rows, shown_blink_on_);
        shown.last = std::min(rows, kTextRows);
    } else {
        image = picture_image(columns, rows, &shown);
        if (image.empty()) {
            const double aspect = cell_aspect(columns, rows);
            next = terminal::graphics_frame(*graphics_, columns, rows, !profile_.linux_console,
                                            profile_.cells, aspect);
            const terminal::PictureArea area =
                terminal::picture_area(columns, rows, aspect, profile_.cells);
            shown = {area.top + 1, area.top + area.rows};
        } else {
            next = Frame::blank(columns, rows);
        }
    }
    if (!status_.empty()) {
        terminal::put_status_line(next, terminal::status_row(rows, shown), status_);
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

void TerminalDisplay::set_title(const std::string& title) {
    title_ = title;
    show_title();
}

void TerminalDisplay::set_status_line(const std::string& status) {
    if (status != status_) {
        status_ = status;
        repaint();
    }
}

void TerminalDisplay::show_title() {
    // The Linux console has no title; before the first title the caller's stays.
    if (released_ || profile_.linux_console || title_.empty()) {
        return;
    }
    std::string sequence = terminal::title_sequence(title_);
    if (sequence != shown_title_) {
        write_out(sequence);
        shown_title_ = std::move(sequence);
    }
}

void TerminalDisplay::wake() {
    woken_ = true;
    const char byte = 1;
    if (::write(wake_write_.get(), &byte, 1) < 0) {
        // A full pipe already holds a wake-up.
    }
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
    return *wait_key_unless({});
}

std::optional<Key> TerminalDisplay::wait_key_unless(const std::function<bool()>& stop) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    for (;;) {
        if (const std::optional<Key> key = decoder_.next()) {
            if (key->is_extended() && (key->scan == kScanAltL || key->scan == kScanAltS)) {
                if (path_handler_) {
                    path_handler_(key->scan == kScanAltL ? PathKey::long_path
                                                         : PathKey::short_path);
                }
                continue;
            }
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
        if (stop && !decoder_.pending() && stop()) {
            // Keys typed meanwhile still come first.
            pollfd typed{input_fd_, POLLIN, 0};
            if (::poll(&typed, 1, 0) > 0) {
                read_input();
                continue;
            }
            return std::nullopt;
        }
        if (terminal::redraw_due()) {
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
            if (woken_.exchange(false) && wake_handler_) {
                wake_handler_();
            }
        }
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0) {
            read_input();
        }
    }
}

}  // namespace platform
