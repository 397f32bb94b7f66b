#include "geo/hemisphere.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace {

constexpr std::string_view kDegreeSign = "\xC2\xB0";  // UTF-8

struct Reader {
    std::string_view rest;

    void skip_separators() {
        for (;;) {
            if (!rest.empty() &&
                (rest.front() == ' ' || rest.front() == ',' || rest.front() == '\t')) {
                rest.remove_prefix(1);
            } else if (rest.starts_with(kDegreeSign)) {
                rest.remove_prefix(kDegreeSign.size());
            } else {
                return;
            }
        }
    }

    // N, S, E or W, upper case; 0 when none comes next.
    char letter() {
        skip_separators();
        if (rest.empty()) {
            return 0;
        }
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(rest.front())));
        if (c != 'N' && c != 'S' && c != 'E' && c != 'W') {
            return 0;
        }
        rest.remove_prefix(1);
        return c;
    }

    // Digits with an optional decimal point; no sign, no exponent.
    std::optional<double> number() {
        skip_separators();
        std::size_t n = 0;
        bool digits = false, point = false;
        for (; n < rest.size(); ++n) {
            const char c = rest[n];
            if (c >= '0' && c <= '9') {
                digits = true;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        if (!digits) {
            return std::nullopt;
        }
        double value = 0.0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + n, value);
        if (error != std::errc{} || end != rest.data() + n) {
            return std::nullopt;
        }
        rest.remove_prefix(n);
        return value;
    }

    // Minutes after whole degrees, and seconds after whole minutes, each below 60 and
    // optionally marked ' and ": "47 36 N", "47 36' 30\" N".
    bool sexagesimal(double& degrees) {
        double last = degrees;
        for (const char mark : {'\'', '"'}) {
            skip_separators();
            if (rest.empty() ||
                !(std::isdigit(static_cast<unsigned char>(rest.front())) || rest.front() == '.')) {
                return true;
            }
            const std::optional<double> part = number();
            if (!part || *part >= 60.0 || last != std::floor(last)) {
                return false;
            }
            degrees += *part / (mark == '\'' ? 60.0 : 3600.0);
            last = *part;
            if (rest.starts_with(mark)) {
                rest.remove_prefix(1);
            }
        }
        return true;
    }

    // One coordinate: a letter before or after its number.
    std::optional<std::pair<char, double>> coordinate() {
        char hemisphere = letter();
        std::optional<double> value = number();
        if (!value || !sexagesimal(*value)) {
            return std::nullopt;
        }
        if (hemisphere == 0) {
            hemisphere = letter();
        }
        if (hemisphere == 0) {
            return std::nullopt;
        }
        return std::pair{hemisphere, *value};
    }
};

bool is_latitude(char hemisphere) {
    return hemisphere == 'N' || hemisphere == 'S';
}

}  // namespace

std::optional<HemispherePoint> parse_hemisphere_coordinates(std::string_view text,
                                                            LongitudeSign sign) {
    Reader reader{text};
    const auto first = reader.coordinate();
    if (!first) {
        return std::nullopt;
    }
    const auto second = reader.coordinate();
    reader.skip_separators();
    if (!second || !reader.rest.empty() ||
        is_latitude(first->first) == is_latitude(second->first)) {
        return std::nullopt;
    }
    const auto [lat_letter, lat] = is_latitude(first->first) ? *first : *second;
    const auto [lon_letter, lon] = is_latitude(first->first) ? *second : *first;
    if (lat > 90.0 || lon > 180.0) {
        return std::nullopt;
    }
    const bool east = lon_letter == 'E';
    const bool east_positive = sign == LongitudeSign::east_positive;
    return HemispherePoint{lat_letter == 'N' ? lat : -lat, east == east_positive ? lon : -lon};
}
