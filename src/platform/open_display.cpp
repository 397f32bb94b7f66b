#include "open_display.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sdl_display.h"
#include "terminal_display.h"

namespace platform {
namespace {

[[noreturn]] void no_display(const std::string& why) {
    std::fprintf(stderr, "talvoren: %s\n", why.c_str());
    std::exit(1);
}

bool desktop_available() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

std::unique_ptr<Display> window(std::function<void()>& on_close, std::string& error) {
    auto display = SdlDisplay::open(&error);
    if (display) {
        display->on_close(std::move(on_close));
    }
    return display;
}

}  // namespace

std::unique_ptr<Display> open_display(std::function<void()> on_window_close) {
    const char* setting = std::getenv("TALVOREN_DISPLAY");
    const std::string_view choice = setting != nullptr ? setting : "";
    std::string error;
    if (choice == "window") {
        if (auto display = window(on_window_close, error)) {
            return display;
        }
        no_display("cannot open the window: " + error);
    }
    if (choice == "terminal") {
        if (TerminalDisplay::available()) {
            return std::make_unique<TerminalDisplay>();
        }
        no_display("TALVOREN_DISPLAY=terminal, but standard input and output are not a terminal");
    }
    if (!choice.empty()) {
        no_display("TALVOREN_DISPLAY must be \"window\" or \"terminal\", not \"" +
                   std::string(choice) + "\"");
    }
    if (desktop_available()) {
        if (auto display = window(on_window_close, error)) {
            return display;
        }
    }
    if (TerminalDisplay::available()) {
        return std::make_unique<TerminalDisplay>();
    }
    no_display(error.empty()
                   ? "no display: start it on a desktop or in a terminal"
                   : "no display: the window failed (" + error + ") and this is not a terminal");
}

}  // namespace platform
