#include "open_display.h"

#include <cstdio>
#include <cstdlib>

#include "terminal_display.h"

namespace platform {

std::unique_ptr<Display> open_display() {
    if (TerminalDisplay::available()) {
        return std::make_unique<TerminalDisplay>();
    }
    std::fputs("talvoren: no display: start it in a terminal\n", stderr);
    std::exit(1);
}

}  // namespace platform
