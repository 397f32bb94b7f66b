// The one text screen, the one graphics screen and the display that shows them, shared by
// the console and graphics calls.
#pragma once

#include <memory>

#include "display.h"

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

// Hands the screen back to the caller; later output goes straight to standard output.
void release_display();

}  // namespace platform
