// Loading the home station. Until the home-station form exists, a missing HOMEQTH.DAT leaves
// the home station at 0 North, 0 West without a callsign.
#include "ui/checkqth.h"

#include <cstdio>

#include "platform/file_handle.h"
#include "ui/state.h"

void checkqth(std::int16_t) {
    const FileHandle homeqth = open_file("HOMEQTH.DAT", "rb");
    if (!homeqth) {
        return;
    }
    if (std::fread(&qth, sizeof(locations), 1, homeqth.get()) != 1) {
        std::snprintf(exitmessage.data(), exitmessage.size(), "Cannot read homeqth data");
        quit();
    }
}
