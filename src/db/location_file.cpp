#include "db/location_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "platform/file_handle.h"
#include "ui/state.h"

namespace {

constexpr const char* kDataFile = "location.dat";
// Beside the database, so the final rename stays on the same file system.
constexpr const char* kNewFile = "location.dat.tmp";

[[noreturn]] void fail(const char* message) {
    std::snprintf(exitmessage.data(), exitmessage.size(), "%s", message);
    quit();
}

// Writes the records to the new file and closes it; false when anything did not reach the
// disk.
bool write_all(FileHandle file) {
    const auto count = static_cast<std::size_t>(std::clamp<int>(records, 0, kMaxRecords));
    bool ok = std::fwrite(destination.data(), sizeof(locations), count, file.get()) == count;
    ok = std::fflush(file.get()) == 0 && ok;
    ok = ok && fsync(fileno(file.get())) == 0;
    // A close can report a delayed write error, so its result counts too.
    ok = std::fclose(file.release()) == 0 && ok;
    return ok;
}

}  // namespace

void write_locations(const char* open_failure_message) {
    FileHandle file = open_file(kNewFile, "wb");
    if (!file) {
        fail(open_failure_message);
    }
    if (!write_all(std::move(file)) || std::rename(kNewFile, kDataFile) != 0) {
        std::remove(kNewFile);
        fail("Error while writing location.dat; the previous file is kept.");
    }
}
