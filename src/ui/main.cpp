#include "platform/open_display.h"
#include "platform/screen.h"
#include "ui/program.h"

int main() {
    platform::use_display(platform::open_display());
    run_program();
}
