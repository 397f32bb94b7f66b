// The release a country file carries: Big CTY lists its date as the exact call =VERyyyymmdd
// (=VER20230502), beside an alias =VERSION whose entity changes with each release.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The published file is about a third of a megabyte; one far larger is not a country file,
// and parsing it would cost seconds and hundreds of megabytes.
inline constexpr long kMaxCtyFileBytes = 4L * 1024 * 1024;

// The date of the first alias that is =VER followed by a date of the calendar written
// yyyymmdd, as that number (20230502), so that a later release compares greater. Nothing for
// a file without one: it counts as older than any that has one.
std::optional<int> cty_version(std::string_view text);

// "2023-05-02"
std::string cty_version_text(int version);
