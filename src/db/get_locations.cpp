#include "db/get_locations.h"

#include <cstdio>

#include "platform/host/file_handle.h"
#include "ui/state.h"

void get_locations() {
    const FileHandle file = open_file("location.dat", "rb");
    if (!file) {
        records = 0;
        std::snprintf(exitmessage.data(), exitmessage.size(),
                      "\"Get_Locations\" Can't open LOCATION.DAT file.");
        quit();
    }
    // A table cut short by a failing disk must not be written back over the whole file.
    if (!load_locations(file.get())) {
        std::snprintf(exitmessage.data(), exitmessage.size(),
                      "\"Get_Locations\" Error while reading location.dat.");
        quit();
    }
}
