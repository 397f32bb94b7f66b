#include "db/get_locations.h"

#include <cstdio>

#include "platform/file_handle.h"
#include "ui/state.h"

void get_locations() {
    records = 0;
    const FileHandle file = open_file("location.dat", "rb");
    if (!file) {
        std::snprintf(exitmessage.data(), exitmessage.size(),
                      "\"Get_Locations\" Can't open LOCATION.DAT file.");
        quit();
    }
    // The spare slot behind the 700 records is never loaded.
    while (records < kMaxRecords &&
           std::fread(&destination[records], sizeof(locations), 1, file.get()) == 1) {
        ++records;
    }
    // A table cut short by a failing disk must not be written back over the whole file.
    if (std::ferror(file.get())) {
        std::snprintf(exitmessage.data(), exitmessage.size(),
                      "\"Get_Locations\" Error while reading location.dat.");
        quit();
    }
}
