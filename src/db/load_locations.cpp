// Apart from get_locations, which ends the program, so that the tools that read location.dat
// without ending the program that way (talvoren-qrb, talvoren-map) link no quit.
#include <cstdio>

#include "db/get_locations.h"
#include "ui/state.h"

bool load_locations(std::FILE* file) {
    records = 0;
    // The spare slot behind the 700 records is never loaded.
    while (records < kMaxRecords &&
           std::fread(&destination[records], sizeof(locations), 1, file) == 1) {
        ++records;
    }
    return !std::ferror(file);
}
