// What the text parsers' fuzz targets share: the input as text, or as a command line's
// arguments, one a line. None of them reads or writes a file.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

inline std::string_view input_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// An argument a line, empty ones included, so that one may hold blanks ("47 36 N"); a last
// line end closes the last argument.
inline std::vector<std::string> input_arguments(std::string_view text) {
    std::vector<std::string> args;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        args.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return args;
}

// Texts of a fixed field end inside it.
template <std::size_t N>
bool terminated(const std::array<char, N>& field) {
    return field.back() == '\0';
}

// A property of the parse that fails ends the run as a crash the fuzzer reports.
inline void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}
