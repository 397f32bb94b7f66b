#include "ui/program.h"

#include "db/get_locations.h"
#include "map/map_screen.h"
#include "platform/console.h"
#include "rotator/rotator.h"
#include "ui/checkqth.h"
#include "ui/country_file.h"
#include "ui/destination_search.h"
#include "ui/menu.h"
#include "ui/state.h"

void run_program() {
    curx = static_cast<std::int16_t>(platform::wherex());
    cury = static_cast<std::int16_t>(platform::wherey());
    platform::gettext(1, 1, 80, 25, screensaver[0].data());
    rotator_start();
    mk_window();
    checkqth(0);
    get_locations();
    // Only its title status shows now; the callsign search reads it again when it changes.
    look_for_country_file();
    for (;;) {
        if (destination_search() == 0) {
            startgrf();
        }
        get_map();
        drawline();
        results();
    }
}
