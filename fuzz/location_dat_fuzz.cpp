// location.dat as the loader reads it at start-up.
#include <algorithm>
#include <cstdlib>

#include "db/get_locations.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_input("location.dat", data, size);
    try {
        get_locations();
    } catch (const ProgramEnded&) {
        return 0;
    }
    if (records < 0 || records > kMaxRecords ||
        static_cast<std::size_t>(records) !=
            std::min<std::size_t>(size / sizeof(locations), kMaxRecords)) {
        std::abort();
    }
    return 0;
}
