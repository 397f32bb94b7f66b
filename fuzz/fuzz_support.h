// What every loader's fuzz target shares: the program's end becomes an exception the target
// catches, and the input becomes the file the loader reads, in a folder of the target's own.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/state.h"

struct ProgramEnded {};

// Replaces the program's own quit, which ends the process.
[[noreturn]] inline void end_program() {
    throw ProgramEnded{};
}

// The first call moves into a fresh folder; every call writes `name` with the input.
inline void write_input(const char* name, const std::uint8_t* data, std::size_t size) {
    static const bool moved = [] {
        char folder[] = "/tmp/talvoren-fuzz-XXXXXX";
        return mkdtemp(folder) != nullptr && chdir(folder) == 0;
    }();
    std::FILE* file = moved ? std::fopen(name, "wb") : nullptr;
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }
}

// Texts of a record end inside their fields, whatever the file held.
inline void check_terminated(const locations& r) {
    if (r.callsign.back() != '\0' || r.city.back() != '\0' || r.state.back() != '\0' ||
        r.country.back() != '\0') {
        std::abort();
    }
}
