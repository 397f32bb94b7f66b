#pragma once

namespace platform {

// Lets the window's program outlive the X errors that only say a window had already closed
// when a message to it arrived; every other X error still ends the program as Xlib does.
// Safe to call more than once; call it before SDL starts, so that SDL's own handler passes
// errors on to this one.
void tolerate_closed_window_errors();

}  // namespace platform
