// The terminal's title: what the window's title bar, a task list or a screen reader shows.
#pragma once

#include <string>
#include <string_view>

namespace platform::terminal {

// Saves the caller's window and icon titles on the terminal's title stack, and brings them
// back (xterm, VTE, tmux; other terminals ignore both).
inline constexpr std::string_view kPushTitle = "\x1b[22;0t";
inline constexpr std::string_view kPopTitle = "\x1b[23;0t";

// The command (OSC 2) that sets the title to `title`, at most kMaxTitleBytes of it: control
// characters are left out, and bytes that are no UTF-8 are read as PC characters.
inline constexpr std::size_t kMaxTitleBytes = 200;
std::string title_sequence(std::string_view title);

}  // namespace platform::terminal
