#include "geo/locator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Letter or digit value of one locator character, or -1 when it is outside 0..count-1.
int letter_value(char c, int count) {
    const int v = (c >= 'a' && c <= 'z') ? c - 'a' : (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
    return v < count ? v : -1;
}

int digit_value(char c) {
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

}  // namespace

std::optional<GridCentre> locator_centre(std::string_view text) {
    if (text.size() != 4 && text.size() != 6 && text.size() != 8) {
        return std::nullopt;
    }
    // Each pair narrows the cell: 18 fields of 20 x 10 degrees, 10 squares of 2 x 1, 24
    // subsquares of 5 x 2.5 minutes, 10 extended squares of 30 x 15 seconds.
    double east_deg = -180.0;
    double north_deg = -90.0;
    double cell_east_deg = 360.0;
    double cell_north_deg = 180.0;
    for (std::size_t pair = 0; pair * 2 < text.size(); ++pair) {
        const bool letters = pair % 2 == 0;
        const int count = letters ? (pair == 0 ? 18 : 24) : 10;
        const char a = text[pair * 2];
        const char b = text[pair * 2 + 1];
        const int lon = letters ? letter_value(a, count) : digit_value(a);
        const int lat = letters ? letter_value(b, count) : digit_value(b);
        if (lon < 0 || lat < 0) {
            return std::nullopt;
        }
        cell_east_deg /= count;
        cell_north_deg /= count;
        east_deg += lon * cell_east_deg;
        north_deg += lat * cell_north_deg;
    }
    return GridCentre{north_deg + cell_north_deg / 2, -(east_deg + cell_east_deg / 2)};
}

std::array<char, 7> locator_of(double latitude_deg, double west_longitude_deg) {
    // Counted from the South pole and the 180th meridian West, in units of the subsquare
    // (2.5 minutes of latitude, 5 of longitude), the last unit taking the far edge.
    const auto units = [](double from_edge_deg, double units_per_deg, int count) {
        const double u = std::floor(from_edge_deg * units_per_deg);
        return std::isfinite(u) ? static_cast<int>(std::clamp(u, 0.0, count - 1.0)) : 0;
    };
    const int lat = units(latitude_deg + 90.0, 24.0, 180 * 24);
    const int lon = units(180.0 - west_longitude_deg, 12.0, 180 * 24);
    return {static_cast<char>('A' + lon / 240),
            static_cast<char>('A' + lat / 240),
            static_cast<char>('0' + lon / 24 % 10),
            static_cast<char>('0' + lat / 24 % 10),
            static_cast<char>('a' + lon % 24),
            static_cast<char>('a' + lat % 24),
            '\0'};
}
