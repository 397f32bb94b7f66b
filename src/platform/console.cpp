#include "platform/console.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <optional>

#include "platform/screen.h"

namespace platform {
namespace {

// The second code of an extended key, handed out by the next getch.
std::optional<std::uint8_t> pending_scan;

int formatted_output(bool to_console, const char* format, va_list args) {
    std::array<char, 1024> buffer{};
    const int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    if (n < 0) {
        return n;
    }
    if (to_console) {
        text_screen().write(buffer.data(), _wscroll != 0);
    } else {
        release_display();
        std::fputs(buffer.data(), stdout);
        std::fflush(stdout);
    }
    return n;
}

}  // namespace

int _wscroll = 1;

void window(int left, int top, int right, int bottom) {
    text_screen().window(left, top, right, bottom);
}
void gotoxy(int column, int row) {
    text_screen().gotoxy(column, row);
}
int wherex() {
    return text_screen().wherex();
}
int wherey() {
    return text_screen().wherey();
}
void textcolor(int color) {
    text_screen().textcolor(color);
}
void textbackground(int color) {
    text_screen().textbackground(color);
}
void clrscr() {
    text_screen().clrscr();
}
void clreol() {
    text_screen().clreol();
}

int cprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = formatted_output(true, format, args);
    va_end(args);
    return n;
}

int cputs(const char* text) {
    text_screen().write(text, _wscroll != 0);
    return 0;
}

void _setcursortype(int shape) {
    text_screen().set_cursor_shape(shape == 0 ? CursorShape::hidden : CursorShape::normal);
}

int getch() {
    if (pending_scan) {
        const int scan = *pending_scan;
        pending_scan.reset();
        return scan;
    }
    const Key key = read_key();
    if (key.is_extended()) {
        pending_scan = key.scan;
    }
    return key.code;
}

int getch_unless(const std::function<bool()>& stop) {
    if (pending_scan) {
        return getch();
    }
    const std::optional<Key> key = read_key_unless(stop);
    if (!key) {
        return -1;
    }
    if (key->is_extended()) {
        pending_scan = key->scan;
    }
    return key->code;
}

int getche() {
    const bool second_code = pending_scan.has_value();
    const int code = getch();
    if (!second_code && code != kKeyExtended) {
        const char echo[2] = {static_cast<char>(code), '\0'};
        text_screen().write(echo, _wscroll != 0);
    }
    return code;
}

int gettext(int left, int top, int right, int bottom, void* dest) {
    return text_screen().get_text(left, top, right, bottom, static_cast<std::uint8_t*>(dest)) ? 1
                                                                                              : 0;
}

int puttext(int left, int top, int right, int bottom, const void* src) {
    return text_screen().put_text(left, top, right, bottom, static_cast<const std::uint8_t*>(src))
               ? 1
               : 0;
}

int printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = formatted_output(false, format, args);
    va_end(args);
    return n;
}

int puts(const char* text) {
    release_display();
    const int result = std::puts(text);
    std::fflush(stdout);
    return result;
}

}  // namespace platform
