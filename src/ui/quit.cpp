#include <cstdlib>

#include "platform/console.h"
#include "platform/graphics.h"
#include "ui/state.h"

void quit() {
    platform::closegraph();
    platform::window(1, 1, 80, 25);
    platform::_setcursortype(2);
    platform::puttext(1, 1, 80, 25, screensaver[0].data());
    platform::gotoxy(curx, cury);
    exitmessage.back() = '\0';
    platform::puts(exitmessage.data());
    std::exit(0);
}
