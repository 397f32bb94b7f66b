// The terminal as the display holds it, seen from the signal handlers: the program's modes
// from hold_terminal on, the caller's back on release, on exit() and on the signals that end
// or stop the program. One terminal at a time.
#pragma once

#include <string_view>

namespace platform::terminal {

// Takes over the terminal: a raw keyboard (Ctrl-C and Ctrl-Z still signal), then `enter`
// written; giving it back writes `leave`. A resize or a return from a stop writes a byte to
// wake_fd. Both texts must outlive the hold. True when the input is a terminal with modes.
bool hold_terminal(int input_fd, int output_fd, int wake_fd, std::string_view enter,
                   std::string_view leave);
// What giving the terminal back writes from now on.
void set_leaving(std::string_view leave);
// Gives the terminal back and ends the handling of its signals.
void release_terminal();

// Whether a resize or a return from a stop left the screen other than last drawn; take_redraw
// also clears it.
bool redraw_due();
bool take_redraw();

}  // namespace platform::terminal
