#include "db/cty_version.h"

#include <array>
#include <cstdio>

namespace {

constexpr std::string_view kMark = "=VER";
constexpr std::size_t kDigits = 8;

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Aliases are parted by commas, line ends and the closing ';'; the first one of a list
// follows the entity line's last ':'.
bool starts_alias(std::string_view text, std::size_t at) {
    if (at == 0) {
        return true;
    }
    const char before = text[at - 1];
    return before == ',' || before == ';' || before == ':' || before == ' ' || before == '\t' ||
           before == '\r' || before == '\n';
}

// An alias ends where the list goes on, or where its overrides begin.
bool ends_alias(std::string_view text, std::size_t at) {
    if (at == text.size()) {
        return true;
    }
    constexpr std::string_view kAfter = ",; \t\r\n([<{~";
    return kAfter.find(text[at]) != std::string_view::npos;
}

bool calendar_date(int year, int month, int day) {
    if (year < 1 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
}

}  // namespace

std::optional<int> cty_version(std::string_view text) {
    // Looked for by its 'V', six times rarer in the file than its '=' (that of every whole
    // call), at each of which a search for the whole mark would stop.
    for (std::size_t v = text.find(kMark[1], 1); v != std::string_view::npos;
         v = text.find(kMark[1], v + 1)) {
        const std::size_t at = v - 1;
        const std::size_t first = at + kMark.size();
        if (text.compare(at, kMark.size(), kMark) != 0 || !starts_alias(text, at) ||
            text.size() - first < kDigits || !ends_alias(text, first + kDigits)) {
            continue;
        }
        int value = 0;
        bool digits = true;
        for (std::size_t k = first; k < first + kDigits; ++k) {
            digits = digits && digit(text[k]);
            value = value * 10 + (text[k] - '0');
        }
        if (digits && calendar_date(value / 10000, value / 100 % 100, value % 100)) {
            return value;
        }
    }
    return std::nullopt;
}

std::string cty_version_text(int version) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02d", version / 10000, version / 100 % 100,
                  version % 100);
    return text.data();
}
