// The characters of the country file and of callsigns, for its reader and its lookup.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

constexpr bool is_upper(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
constexpr char to_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// A letter of either case, a digit or '/': a table, as the reader asks it of every byte.
inline constexpr std::array<bool, 256> kCallsignChars = [] {
    std::array<bool, 256> chars{};
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        chars[static_cast<std::size_t>(c)] = is_upper(to_upper(ch)) || is_digit(ch) || ch == '/';
    }
    return chars;
}();
inline bool is_callsign_char(char c) {
    return kCallsignChars[static_cast<unsigned char>(c)];
}

inline bool callsign_chars(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_callsign_char);
}

inline std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && is_blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}
