#include "geo/getpixel_location.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/state.h"

namespace {

// Truncates a pixel toward zero. The value is pinned to the 16-bit range first so that no
// out-of-range double is ever converted (only a centre far off the screen could get there);
// a NaN goes to the top end instead of being converted.
std::int16_t to_pixel(double value) {
    if (std::isnan(value)) {
        return 32767;
    }
    return static_cast<std::int16_t>(value < -32768.0  ? -32768.0
                                     : value > 32767.0 ? 32767.0
                                                       : value);
}

// The terms of the home station that every point needs, worked out once for each home.
struct HomeTerms {
    bool known = false;
    double latitude_deg = 0.0;
    double longitude_deg = 0.0;
    double a = 0.0;
    double sin_a = 0.0;
    double cos_a = 0.0;
    double longitude_rad = 0.0;
};

bool same_bits(double p, double q) {
    return std::memcmp(&p, &q, sizeof p) == 0;
}

const HomeTerms& home_terms() {
    static HomeTerms terms;
    // Compared bit for bit, so that a home station that is not a number is not recomputed at
    // every point either.
    if (!terms.known || !same_bits(terms.latitude_deg, qth.latitude) ||
        !same_bits(terms.longitude_deg, qth.longitude)) {
        terms.known = true;
        terms.latitude_deg = qth.latitude;
        terms.longitude_deg = qth.longitude;
        terms.a = qth.latitude * kPi / kHalfTurnDegrees;
        terms.sin_a = std::sin(terms.a);
        terms.cos_a = std::cos(terms.a);
        terms.longitude_rad = qth.longitude * kPi / kHalfTurnDegrees;
    }
    return terms;
}

// The terms of every latitude and longitude on the earth in whole minutes, the same values
// the arithmetic gives for them one by one: the latitude in radians with its sine and
// cosine, and the West-positive longitude in radians.
struct LatitudeTerms {
    double b;
    double sin_b;
    double cos_b;
};
constexpr int kMinutesToPole = 5400;
constexpr int kMinutesToAntimeridian = 10800;

double latitude_rad(int latitude_min) {
    return (latitude_min / static_cast<double>(kMinutesPerDegree)) * kPi / kHalfTurnDegrees;
}

double longitude_rad(int west_min) {
    return (west_min / static_cast<double>(kMinutesPerDegree)) * kPi / kHalfTurnDegrees;
}

const std::vector<LatitudeTerms>& latitude_table() {
    static const std::vector<LatitudeTerms> table = [] {
        std::vector<LatitudeTerms> t(2 * kMinutesToPole + 1);
        for (int m = -kMinutesToPole; m <= kMinutesToPole; ++m) {
            const double b = latitude_rad(m);
            t[static_cast<std::size_t>(m + kMinutesToPole)] = {b, std::sin(b), std::cos(b)};
        }
        return t;
    }();
    return table;
}

const std::vector<double>& longitude_table() {
    static const std::vector<double> table = [] {
        std::vector<double> t(2 * kMinutesToAntimeridian + 1);
        for (int m = -kMinutesToAntimeridian; m <= kMinutesToAntimeridian; ++m) {
            t[static_cast<std::size_t>(m + kMinutesToAntimeridian)] = longitude_rad(m);
        }
        return t;
    }();
    return table;
}

LatitudeTerms latitude_terms(int latitude_min) {
    if (std::abs(latitude_min) <= kMinutesToPole) {
        return latitude_table()[static_cast<std::size_t>(latitude_min + kMinutesToPole)];
    }
    const double b = latitude_rad(latitude_min);
    return {b, std::sin(b), std::cos(b)};
}

double west_longitude_rad(int west_min) {
    if (std::abs(west_min) <= kMinutesToAntimeridian) {
        return longitude_table()[static_cast<std::size_t>(west_min + kMinutesToAntimeridian)];
    }
    return longitude_rad(west_min);
}

// One point seen from the home station: central angle d, bearing angle c, the quadrant's
// reduced angle c_prime, and the pixel.
struct Projection {
    double d = 0.0;
    double c = 0.0;
    double c_prime = 0.0;
    bool east = true;
    bool north = true;
    std::int16_t x = 0;
    std::int16_t y = 0;
};

Projection project(std::int16_t latitude_min, std::int16_t longitude_min) {
    const HomeTerms& home = home_terms();
    const double a = home.a;
    const LatitudeTerms point = latitude_terms(latitude_min);
    const double b = point.b;
    // The point's longitude turns West positive, like the home station's.
    const int west_min = -static_cast<int>(longitude_min);
    double l = home.longitude_rad - west_longitude_rad(west_min);
    if (l < kMinusPi) {
        l += kTwoPi;
    } else if (l > kPi) {
        l -= kTwoPi;
    }

    Projection p;
    double c = 0.0;
    double d = 0.0;
    // A home station with a coordinate that is not a number (a damaged HOMEQTH.DAT) is
    // treated like the point lying on it: centre pixel, bearing 0, distance 0.
    const bool usable = std::isfinite(a) && std::isfinite(l);
    if (usable && !(a == b && l == 0.0)) {
        // Rounding can push the cosine of the central angle just past +-1 near the home
        // station and its antipode.
        double cos_d = home.sin_a * point.sin_b + home.cos_a * point.cos_b * std::cos(l);
        if (cos_d > 1.0) {
            cos_d = 1.0;
        } else if (cos_d < kLowestCosine) {
            cos_d = kLowestCosine;
        }
        d = std::acos(cos_d);

        // A point that rounds onto the home station has no direction of its own: it counts
        // as due North.
        const double divisor = home.cos_a * std::sin(d);
        c = divisor == 0.0 ? 1.0 : (point.sin_b - home.sin_a * std::cos(d)) / divisor;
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
    }
    p.d = d;
    p.c = c;

    // Quadrants run clockwise from North; an angle on a boundary goes to the later one.
    int quadrant = 0;
    if (c < kHalfPi || c == kTwoPi) {
        quadrant = 1;
        p.c_prime = kHalfPi - c;
    } else if (c < kPi) {
        quadrant = 2;
        p.c_prime = c - kHalfPi;
    } else if (c < kThreeHalvesPi) {
        quadrant = 3;
        p.c_prime = kThreeHalvesPi - c;
    } else {
        quadrant = 4;
        p.c_prime = c - kThreeHalvesPi;
    }
    p.east = quadrant == 1 || quadrant == 2;
    p.north = quadrant == 1 || quadrant == 4;

    const double xc = xcenter;
    const double yc = ycenter;
    const double v = std::cos(p.c_prime) * d * kMapRadius / kPi;
    const double w = std::sin(p.c_prime) * d * kMapRadius / kPi;
    p.x = to_pixel(p.east ? v + xc : xc - v);
    p.y = to_pixel(p.north ? yc - w : w + yc);
    return p;
}

}  // namespace

double bearing_degrees(double c) {
    return c * kHalfTurnDegrees / kPi;
}

MapPoint map_point(std::int16_t latitude_min, std::int16_t longitude_min) {
    const Projection p = project(latitude_min, longitude_min);
    return {p.x, p.y, p.c};
}

void getpixel_location(std::int16_t latitude_min, std::int16_t longitude_min,
                       std::int16_t heading) {
    const Projection p = project(latitude_min, longitude_min);
    bearing = bearing_degrees(p.c);
    distance = p.d * kHalfTurnDegrees * kMilesPerDegree / kPi;
    x = p.x;
    y = p.y;
    if (heading == 1) {
        const double xc = xcenter;
        const double yc = ycenter;
        const double pc = std::cos(p.c_prime) * kPointerRadius;
        const double q = std::sin(p.c_prime) * kPointerRadius;
        xpointer = to_pixel(p.east ? pc + xc : xc - pc);
        ypointer = to_pixel(p.north ? yc - q : q + yc);
    }
}
