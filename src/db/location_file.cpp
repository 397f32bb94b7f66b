#include "db/location_file.h"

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

}  // namespace

void write_locations(const char* open_failure_message) {
    FileHandle file = open_file(kNewFile, "wb");
    if (!file) {
        fail(open_failure_message);
    }
    const auto count = static_cast<std::size_t>(std::clamp<int>(records, 0, kMaxRecords));
    const bool written =
        std::fwrite(destination.data(), sizeof(locations), count, file.get()) == count;
    if (!replace_file(std::move(file), written, kNewFile, kDataFile)) {
        fail("Error while writing location.dat; the previous file is kept.");
    }
}
