#include "geo/minutes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geo/getpixel_location.h"

std::int16_t degrees_to_minutes(double degrees) {
    // std::round takes an exact half minute away from zero, as the map has always placed it.
    const double minutes = std::round(degrees * kMinutesPerDegree);
    if (std::isnan(minutes)) {
        return 0;
    }
    constexpr double kLowest = std::numeric_limits<std::int16_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int16_t>::max();
    if (minutes <= kLowest) {
        return std::numeric_limits<std::int16_t>::min();
    }
    if (minutes >= kHighest) {
        return std::numeric_limits<std::int16_t>::max();
    }
    return static_cast<std::int16_t>(minutes);
}

std::int16_t east_minutes(double west_degrees) {
    const int east = -static_cast<int>(degrees_to_minutes(west_degrees));
    return static_cast<std::int16_t>(std::min<int>(east, std::numeric_limits<std::int16_t>::max()));
}
