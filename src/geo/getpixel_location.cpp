#include "geo/getpixel_location.h"

#include <cmath>
#include <cstdint>

#include "ui/state.h"

namespace {

// Truncates a pixel toward zero. The value is pinned to the 16-bit range first so that no
// out-of-range double is ever converted (only a centre far off the screen could get there);
// fmin/fmax also turn a NaN into a range end instead of converting it.
std::int16_t to_pixel(double value) {
    return static_cast<std::int16_t>(std::fmax(-32768.0, std::fmin(value, 32767.0)));
}

}  // namespace

great_circle great_circle_from_home(double latitude_deg, double west_longitude_deg) {
    const double a = qth.latitude * kPi / kHalfTurnDegrees;
    const double b = latitude_deg * kPi / kHalfTurnDegrees;
    double l = qth.longitude * kPi / kHalfTurnDegrees - west_longitude_deg * kPi / kHalfTurnDegrees;
    if (l < kMinusPi) {
        l += kTwoPi;
    } else if (l > kPi) {
        l -= kTwoPi;
    }

    // A home station with a coordinate that is not a number (a damaged HOMEQTH.DAT) is
    // treated like the point lying on it: centre pixel, bearing 0, distance 0.
    const bool usable = std::isfinite(a) && std::isfinite(l);
    if (!usable || (a == b && l == 0.0)) {
        return great_circle{0.0, 0.0, 0.0, 0.0};
    }
    // Rounding can push the cosine of the central angle just past +-1 near the home
    // station and its antipode.
    double cos_d = std::sin(a) * std::sin(b) + std::cos(a) * std::cos(b) * std::cos(l);
    if (cos_d > 1.0) {
        cos_d = 1.0;
    } else if (cos_d < kLowestCosine) {
        cos_d = kLowestCosine;
    }
    const double d = std::acos(cos_d);

    // A point that rounds onto the home station has no direction of its own: it counts
    // as due North.
    const double divisor = std::cos(a) * std::sin(d);
    double c = divisor == 0.0 ? 1.0 : (std::sin(b) - std::sin(a) * std::cos(d)) / divisor;
    if (c > 1.0) {
        c = 0.0;
    } else if (c < kLowestCosine) {
        c = kPi;
    } else {
        c = std::acos(c);
    }
    if (l < 0.0) {
        c = kTwoPi - c;
    }
    return great_circle{c, d, c * kHalfTurnDegrees / kPi,
                        d * kHalfTurnDegrees * kMilesPerDegree / kPi};
}

void getpixel_location(std::int16_t latitude_min, std::int16_t longitude_min,
                       std::int16_t heading) {
    // The point's longitude turns West positive, like the home station's.
    const int west_min = -static_cast<int>(longitude_min);
    const great_circle path =
        great_circle_from_home(latitude_min / static_cast<double>(kMinutesPerDegree),
                               west_min / static_cast<double>(kMinutesPerDegree));
    bearing = path.bearing_deg;
    distance = path.distance_mi;
    const double c = path.c_rad;
    const double d = path.d_rad;

    // Quadrants run clockwise from North; an angle on a boundary goes to the later one.
    int quadrant = 0;
    double c_prime = 0.0;
    if (c < kHalfPi || c == kTwoPi) {
        quadrant = 1;
        c_prime = kHalfPi - c;
    } else if (c < kPi) {
        quadrant = 2;
        c_prime = c - kHalfPi;
    } else if (c < kThreeHalvesPi) {
        quadrant = 3;
        c_prime = kThreeHalvesPi - c;
    } else {
        quadrant = 4;
        c_prime = c - kThreeHalvesPi;
    }

    const double xc = xcenter;
    const double yc = ycenter;
    const bool east = quadrant == 1 || quadrant == 2;
    const bool north = quadrant == 1 || quadrant == 4;

    const double v = std::cos(c_prime) * d * kMapRadius / kPi;
    const double w = std::sin(c_prime) * d * kMapRadius / kPi;
    x = to_pixel(east ? v + xc : xc - v);
    y = to_pixel(north ? yc - w : w + yc);

    if (heading == 1) {
        const double p = std::cos(c_prime) * kPointerRadius;
        const double q = std::sin(c_prime) * kPointerRadius;
        xpointer = to_pixel(east ? p + xc : xc - p);
        ypointer = to_pixel(north ? yc - q : q + yc);
    }
}
