#pragma once

#include <memory>

#include "display.h"

namespace platform {

// The display the program runs on: the terminal it was started from. Ends the process with
// a message when there is none.
std::unique_ptr<Display> open_display();

}  // namespace platform
