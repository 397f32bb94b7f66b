#include "platform/open_display.h"
#include "platform/screen.h"
#include "ui/program.h"
#include "ui/state.h"

int main() {
    // Closing the window is leaving the program, with the usual farewell.
    platform::use_display(platform::open_display([] { quit(); }));
    run_program();
}
