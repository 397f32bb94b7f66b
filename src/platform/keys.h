// PC keyboard codes as the program sees them: plain keys are their character code,
// extended keys arrive as 0 followed by the scan code.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::uint8_t kKeyEscape = 27;
inline constexpr std::uint8_t kKeyEnter = 13;
inline constexpr std::uint8_t kKeyBackspace = 8;
inline constexpr std::uint8_t kKeyTab = 9;
inline constexpr std::uint8_t kKeyExtended = 0;

// Scan codes that follow kKeyExtended.
inline constexpr std::uint8_t kScanAltS = 31;
inline constexpr std::uint8_t kScanAltL = 38;
inline constexpr std::uint8_t kScanF1 = 59;
inline constexpr std::uint8_t kScanF2 = 60;
inline constexpr std::uint8_t kScanF3 = 61;
inline constexpr std::uint8_t kScanF4 = 62;
inline constexpr std::uint8_t kScanF5 = 63;
inline constexpr std::uint8_t kScanF6 = 64;
inline constexpr std::uint8_t kScanF7 = 65;
inline constexpr std::uint8_t kScanF8 = 66;
inline constexpr std::uint8_t kScanF9 = 67;
inline constexpr std::uint8_t kScanF10 = 68;
inline constexpr std::uint8_t kScanHome = 71;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanPgUp = 73;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanEnd = 79;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanPgDn = 81;
inline constexpr std::uint8_t kScanInsert = 82;
inline constexpr std::uint8_t kScanDelete = 83;

// One key press: code, and for an extended key (code 0) its scan code.
struct Key {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;

    static constexpr Key plain(std::uint8_t c) { return Key{c, 0}; }
    static constexpr Key extended(std::uint8_t s) { return Key{kKeyExtended, s}; }
    bool is_extended() const { return code == kKeyExtended; }
    bool operator==(const Key&) const = default;
};

}  // namespace platform
