#pragma once

namespace platform {

// Lets the window's program outlive the X errors that only say a window had already closed
// when a message to it arrived; every other X error still ends the program as Xlib does.
// Call it before SDL starts: SDL's own handler then hands errors on to this one, and SDL puts
// this one back when it quits, before it closes its connections, whose last errors are read
// only then.
void tolerate_closed_window_errors();

}  // namespace platform
