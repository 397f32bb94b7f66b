#include "ui/program.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db/get_locations.h"
#include "map/greyline.h"
#include "map/map_screen.h"
#include "platform/console.h"
#include "platform/host/file_rewrite.h"
#include "platform/host/folder_lock.h"
#include "platform/screen.h"
#include "rotator/rotator.h"
#include "ui/checkqth.h"
#include "ui/country_file.h"
#include "ui/destination_search.h"
#include "ui/following.h"
#include "ui/menu.h"
#include "ui/state.h"

namespace {

// One copy of the program per folder, so no two write its files at once. Only a copy that
// holds the lock may clear what a rewrite cut off by a crash left behind.
void claim_working_folder() {
    switch (platform::lock_working_folder()) {
        case platform::FolderLock::busy:
            std::snprintf(exitmessage.data(), exitmessage.size(),
                          "Talvoren is already running in this folder.");
            quit();
        case platform::FolderLock::held:
            for (const char* name : {"location.dat", "HOMEQTH.DAT", "map.grf"}) {
                platform::remove_stale_temporaries(name);
            }
            break;
        case platform::FolderLock::unavailable:
            break;
    }
}

// The settings whose parts of the title the user wants to see where the title is not seen
// (full screen, tmux): while one is given, the display shows them as a status line too.
bool status_line_wanted() {
    for (const char* name : {"TALVOREN_ROTATOR", "TALVOREN_FOLLOW", "TALVOREN_GREYLINE"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

}  // namespace

void run_program() {
    // A write past a file-size limit then fails like any other, and the rewrite cleans up.
    std::signal(SIGXFSZ, SIG_IGN);
    curx = static_cast<std::int16_t>(platform::wherex());
    cury = static_cast<std::int16_t>(platform::wherey());
    platform::gettext(1, 1, 80, 25, screensaver[0].data());
    claim_working_folder();
    platform::show_status_line(status_line_wanted());
    rotator_start();
    mk_window();
    checkqth(0);
    get_locations();
    // Only its title status shows now; the callsign search reads it again when it changes.
    look_for_country_file();
    // After the home station, whose callsign logs in to a cluster.
    following_start(
        std::string(qth.callsign.data(), strnlen(qth.callsign.data(), qth.callsign.size())));
    greyline_start();
    for (;;) {
        if (destination_search() == 0) {
            startgrf();
        }
        get_map();
        draw_night();
        drawline();
        draw_sun_times();
        results();
    }
}
