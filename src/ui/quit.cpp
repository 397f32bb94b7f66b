#include <cstdlib>
#include <string>

#include "map/greyline.h"
#include "map/panel_unit.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "rotator/rotator.h"
#include "ui/following.h"
#include "ui/state.h"

void quit() {
    platform::closegraph();
    platform::window(1, 1, 80, 25);
    platform::_setcursortype(2);
    platform::puttext(1, 1, 80, 25, screensaver[0].data());
    platform::gotoxy(curx, cury);
    exitmessage.back() = '\0';
    platform::puts(exitmessage.data());
    if (const std::string rotator_note = rotator_stop(); !rotator_note.empty()) {
        platform::puts(rotator_note.c_str());  // the rotator failed, or its setting was bad
    }
    if (const std::string follow_note = following_stop(); !follow_note.empty()) {
        platform::puts(follow_note.c_str());  // its setting was wrong, or its port taken
    }
    if (const std::string units_note = panel_unit().note; !units_note.empty()) {
        platform::puts(units_note.c_str());
    }
    if (const std::string greyline = greyline_note(); !greyline.empty()) {
        platform::puts(greyline.c_str());
    }
    std::exit(0);
}
