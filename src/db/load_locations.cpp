// Apart from get_locations, which ends the program, so that the tools that read location.dat
// without ending the program that way (talvoren-qrb, talvoren-map) link no quit.
#include <cstdio>

#include "db/get_locations.h"
#include "ui/state.h"

bool load_locations(std::FILE* file) {
    // The spare slot behind the 700 records is never loaded. One read for them all: a
    // record at a time costs a call to the library and a system call for every 70.
    records = static_cast<std::int16_t>(
        std::fread(destination.data(), sizeof(locations), kMaxRecords, file));
    return !std::ferror(file);
}
