#include "platform/dos/plain_console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <string>

namespace platform {
namespace {

// How long a lone Escape waits for the rest of a key's sequence.
constexpr int kEscapeWaitMs = 50;

// The terminal's settings before a key wait, for the signal handler to put back.
termios g_saved_terminal{};
volatile std::sig_atomic_t g_saved_fd = -1;

constexpr std::array<int, 4> kRestoringSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void restore_and_reraise(int signal_number) {
    if (g_saved_fd >= 0) {
        tcsetattr(g_saved_fd, TCSANOW, &g_saved_terminal);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// Raw mode for the wait of one key: no line buffering and no echo, signal keys still work
// and leave the terminal as it was found.
class RawMode {
  public:
    explicit RawMode(int fd) {
        if (!isatty(fd) || tcgetattr(fd, &g_saved_terminal) != 0) {
            return;
        }
        struct sigaction action {};
        action.sa_handler = restore_and_reraise;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < kRestoringSignals.size(); ++i) {
            sigaction(kRestoringSignals[i], &action, &previous_[i]);
        }
        g_saved_fd = fd;
        termios raw = g_saved_terminal;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &raw);
        fd_ = fd;
    }
    ~RawMode() {
        if (fd_ < 0) {
            return;
        }
        tcsetattr(fd_, TCSANOW, &g_saved_terminal);
        g_saved_fd = -1;
        for (std::size_t i = 0; i < kRestoringSignals.size(); ++i) {
            sigaction(kRestoringSignals[i], &previous_[i], nullptr);
        }
    }
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

  private:
    int fd_ = -1;
    std::array<struct sigaction, kRestoringSignals.size()> previous_{};
};

PlainConsole* g_console = nullptr;

PlainConsole& console() {
    static PlainConsole standard(STDIN_FILENO, stdout);
    return g_console != nullptr ? *g_console : standard;
}

}  // namespace

PlainConsole::PlainConsole(int input_fd, std::FILE* output)
    : input_fd_(input_fd), output_(output) {}

void PlainConsole::write(const char* text, std::size_t length) {
    std::fwrite(text, 1, length, output_);
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++row_;
            column_ = 1;
        } else if (c == '\r') {
            column_ = 1;
        } else if (c == '\b') {
            column_ = column_ > 1 ? column_ - 1 : 1;
        } else if (static_cast<unsigned char>(c) >= 0x20 &&
                   (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            // UTF-8 continuation bytes share the column of their character.
            ++column_;
        }
    }
}

int PlainConsole::printf(const char* format, std::va_list args) {
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        return length;
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    write(text.data(), static_cast<std::size_t>(length));
    return length;
}

void PlainConsole::gotoxy(int column, int row) {
    if (column < 1 || row < 1) {
        return;
    }
    std::array<char, 32> sequence{};
    if (row != row_) {
        std::snprintf(sequence.data(), sequence.size(), "\x1b[%d%c",
                      row > row_ ? row - row_ : row_ - row, row > row_ ? 'B' : 'A');
        std::fputs(sequence.data(), output_);
        row_ = row;
    }
    if (column == column_ - 1) {
        std::fputc('\b', output_);
    } else if (column != column_) {
        std::snprintf(sequence.data(), sequence.size(), "\x1b[%d%c",
                      column > column_ ? column - column_ : column_ - column,
                      column > column_ ? 'C' : 'D');
        std::fputs(sequence.data(), output_);
    }
    column_ = column;
}

std::optional<std::uint8_t> PlainConsole::read_byte(bool pending) {
    if (pending) {
        pollfd wait{input_fd_, POLLIN, 0};
        int ready = 0;
        do {
            ready = poll(&wait, 1, kEscapeWaitMs);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            return std::nullopt;
        }
    }
    std::uint8_t byte = 0;
    for (;;) {
        const ssize_t got = ::read(input_fd_, &byte, 1);
        if (got == 1) {
            return byte;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        input_ended_ = true;
        return std::nullopt;
    }
}

Key PlainConsole::next_key() {
    std::fflush(output_);
    std::optional<RawMode> raw;
    for (;;) {
        if (const auto key = decoder_.next()) {
            return *key;
        }
        if (input_ended_) {
            return Key::plain(kKeyEscape);
        }
        if (!raw) {
            raw.emplace(input_fd_);
        }
        const bool pending = decoder_.pending();
        if (const auto byte = read_byte(pending)) {
            decoder_.feed(*byte);
        } else if (pending || input_ended_) {
            decoder_.timeout();
        }
    }
}

int PlainConsole::getch() {
    if (pending_scan_) {
        const int scan = *pending_scan_;
        pending_scan_.reset();
        return scan;
    }
    const Key key = next_key();
    if (key.is_extended()) {
        pending_scan_ = key.scan;
    }
    return key.code;
}

int PlainConsole::getche() {
    const bool second_code = pending_scan_.has_value();
    const int code = getch();
    if (!second_code && code >= 0x20 && code < 0x7F) {
        const char echo = static_cast<char>(code);
        write(&echo, 1);
        std::fflush(output_);
    }
    return code;
}

void PlainConsole::finish() {
    if (column_ != 1) {
        write("\n", 1);
    }
    std::fflush(output_);
}

void use_plain_console(PlainConsole* console) {
    g_console = console;
}

namespace plain {

int printf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int length = console().printf(format, args);
    va_end(args);
    return length;
}
void gotoxy(int column, int row) {
    console().gotoxy(column, row);
}
int wherex() {
    return console().wherex();
}
int wherey() {
    return console().wherey();
}
int getch() {
    return console().getch();
}
int getche() {
    return console().getche();
}
void finish() {
    console().finish();
}

}  // namespace plain
}  // namespace platform
