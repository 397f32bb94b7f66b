// The entry point of libtalvoren-window.so; everything else in the module stays hidden.
#include <utility>

#include "platform/window/sdl_display.h"
#include "platform/window/window_module.h"

extern "C" __attribute__((visibility("default"))) void talvoren_open_window_v4(
    platform::WindowRequest& request) {
    auto display = platform::SdlDisplay::open(&request.error);
    if (display) {
        display->on_close(std::move(request.on_close));
    }
    request.display = std::move(display);
}
