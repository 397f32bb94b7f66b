#pragma once

namespace platform {

// Lets the window's program outlive the X errors that only say a window had already closed
// when a message to it arrived; every other X error still ends the program as Xlib does.
// Call it once SDL has started: it then sees each error first and hands every other one on
// to SDL's own handler.
void tolerate_closed_window_errors();

}  // namespace platform
