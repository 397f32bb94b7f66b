#pragma once

#include <functional>
#include <memory>

#include "platform/display.h"

namespace platform {

// The display the program runs on. TALVOREN_DISPLAY chooses: "window" for the desktop
// window, "terminal" for the terminal the program was started from. Without it the window is
// tried where a graphical desktop is available, and the terminal otherwise or when the window
// cannot be opened. When nothing can show the program, ends the process with a message.
// on_window_close runs when the user closes the window.
std::unique_ptr<Display> open_display(std::function<void()> on_window_close);

}  // namespace platform
