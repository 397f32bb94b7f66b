// What every loader's fuzz target shares: the program's end becomes an exception the target
// catches, and the input becomes the file the loader reads, in a folder of the target's own.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "ui/state.h"

struct ProgramEnded {};

// Replaces the program's own quit, which ends the process.
[[noreturn]] inline void end_program() {
    throw ProgramEnded{};
}

// The first call moves into a fresh folder, removed when the fuzzer ends; every call writes
// `name` with the input.
inline void write_input(const char* name, const std::uint8_t* data, std::size_t size) {
    static std::string folder =
        (std::filesystem::temp_directory_path() / "talvoren-fuzz-XXXXXX").string();
    static const bool moved = [] {
        if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) {
            return false;
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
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
