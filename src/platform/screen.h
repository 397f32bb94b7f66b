// The one text screen, the one graphics screen and the display that shows them, shared by
// the console and graphics calls.
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"

namespace platform {

TextConsole& text_screen();
GraphicsSurface& graphics_screen();
// Which screen the display shows: graphics between initgraph and closegraph.
bool graphics_active();
void set_graphics_active(bool active);

// Installs the display the program runs on; it must be set before the first key is read.
void use_display(std::unique_ptr<Display> display);

// Shows the active screen and waits for one key press.
Key read_key();

// The title the display shows: "Talvoren: SCREEN", followed by " | STATUS" for each status
// that is set (other parts of the product report there, the rotator for one). An empty
// screen gives "Talvoren" alone.
void set_screen_title(const std::string& screen);
void set_title_status(const std::string& source, const std::string& status);
std::string screen_title();
// set_title_status from any thread (the rotator reports from its own): the status is shown
// from the program's thread, while it waits for a key (the display is woken for it) or
// before it next waits for one.
void post_title_status(const std::string& source, const std::string& status);

// Hands the screen back to the caller; later output goes straight to standard output.
void release_display();

}  // namespace platform
