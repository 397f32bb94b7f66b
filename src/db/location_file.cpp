#include "db/location_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "platform/host/file_rewrite.h"
#include "ui/state.h"

namespace {

constexpr const char* kDataFile = "location.dat";

[[noreturn]] void fail(const char* message) {
    std::snprintf(exitmessage.data(), exitmessage.size(), "%s", message);
    quit();
}

}  // namespace

void write_locations(const char* open_failure_message) {
    platform::FileRewrite file(kDataFile);
    if (!file.ready()) {
        fail(open_failure_message);
    }
    const auto count = static_cast<std::size_t>(std::clamp<int>(records, 0, kMaxRecords));
    const bool written = file.write(destination.data(), count * sizeof(locations));
    const bool in_place = file.in_place();
    if (!file.commit(written)) {
        fail(in_place ? "Error while writing location.dat."
                      : "Error while writing location.dat; the previous file is kept.");
    }
}
