// The home station. Until the home-station form exists, a missing HOMEQTH.DAT leaves the home
// station at 0 North, 0 West without a callsign, and the map is rendered around it.
#include "ui/checkqth.h"

#include <cstdio>

#include "map/map_screen.h"
#include "platform/console.h"
#include "platform/file_handle.h"
#include "platform/graphics.h"
#include "ui/state.h"

namespace {

// Renders the world map around qth into map.grf and brings the menu back.
void rebuild_map() {
    startgrf();
    compass();
    drawmap();
    save_map();
    platform::closegraph();
    platform::puttext(1, 1, 80, 25, screensaver[1].data());
}

}  // namespace

void checkqth(std::int16_t) {
    const FileHandle homeqth = open_file("HOMEQTH.DAT", "rb");
    if (!homeqth) {
        rebuild_map();
        return;
    }
    if (std::fread(&qth, sizeof(locations), 1, homeqth.get()) != 1) {
        std::snprintf(exitmessage.data(), exitmessage.size(), "Cannot read homeqth data");
        quit();
    }
}
