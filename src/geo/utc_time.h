// Moments written as UTC date and time, "2027-06-21T12:00Z", as settings and options give them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Seconds since the Unix epoch of "YYYY-MM-DDTHH:MMZ" or "YYYY-MM-DDTHH:MM:SSZ" (years 1000
// to 9999); nothing for any other text or a date that does not exist.
std::optional<std::int64_t> parse_utc_time(std::string_view text);

// "HH:MM" of a moment's UTC time of day.
std::array<char, 6> utc_clock(std::int64_t unix_seconds);
