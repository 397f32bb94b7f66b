// The desktop window is a shared module of its own, libtalvoren-window.so, loaded only when
// the window is chosen, so a terminal session maps none of SDL's libraries. Its one entry
// point fills in a WindowRequest.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/display.h"

namespace platform {

inline constexpr const char* kWindowModuleFile = "libtalvoren-window.so";
// The entry point's name carries the version of WindowRequest and Display, so that a module
// from another build is refused instead of misread.
inline constexpr const char* kOpenWindowFunction = "talvoren_open_window_v4";

struct WindowRequest {
    // In: what closing the window does.
    std::function<void()> on_close;
    // Out: the window, or nullptr with the reason in error.
    std::unique_ptr<Display> display;
    std::string error;
};

using OpenWindowFunction = void(WindowRequest& request);

}  // namespace platform
