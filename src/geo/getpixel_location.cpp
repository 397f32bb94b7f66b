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

// The first steps for one point: the central angle d and the cosine of the bearing, and
// whether the point lies West of home. none: the point lies on the home station (or the home
// station is not a number); it then has d = 0 and bearing 0.
struct Spherical {
    bool none = true;
    bool west = false;
    double d = 0.0;
    double cosine = 1.0;
};

// From the point's latitude terms and its West-positive longitude in radians.
Spherical spherical_from(const LatitudeTerms& point, double west_rad) {
    const HomeTerms& home = home_terms();
    const double a = home.a;
    const double b = point.b;
    double l = home.longitude_rad - west_rad;
    if (l < kMinusPi) {
        l += kTwoPi;
    } else if (l > kPi) {
        l -= kTwoPi;
    }
    Spherical s;
    // A home station with a coordinate that is not a number (a damaged HOMEQTH.DAT) is
    // treated like the point lying on it: centre pixel, bearing 0, distance 0.
    const bool usable = std::isfinite(a) && std::isfinite(l);
    if (!usable || (a == b && l == 0.0)) {
        return s;
    }
    s.none = false;
    s.west = l < 0.0;
    // Rounding can push the cosine of the central angle just past +-1 near the home station
    // and its antipode.
    double cos_d = home.sin_a * point.sin_b + home.cos_a * point.cos_b * std::cos(l);
    if (cos_d > 1.0) {
        cos_d = 1.0;
    } else if (cos_d < kLowestCosine) {
        cos_d = kLowestCosine;
    }
    s.d = std::acos(cos_d);
    // A point that rounds onto the home station has no direction of its own: it counts as due
    // North.
    const double divisor = home.cos_a * std::sin(s.d);
    s.cosine = divisor == 0.0 ? 1.0 : (point.sin_b - home.sin_a * std::cos(s.d)) / divisor;
    return s;
}

Spherical spherical(std::int16_t latitude_min, std::int16_t longitude_min) {
    // The point's longitude turns West positive, like the home station's.
    const int west_min = -static_cast<int>(longitude_min);
    return spherical_from(latitude_terms(latitude_min), west_longitude_rad(west_min));
}

double distance_miles(double d) {
    return d * kHalfTurnDegrees * kMilesPerDegree / kPi;
}

// The bearing angle, 0 to 2 pi, from the cosine of the bearing.
double bearing_angle(bool none, bool west, double cosine) {
    if (none) {
        return 0.0;
    }
    double c = 0.0;
    if (cosine > 1.0) {
        c = 0.0;
    } else if (cosine < kLowestCosine) {
        c = kPi;
    } else {
        c = std::acos(cosine);
    }
    return west ? kTwoPi - c : c;
}

// One point seen from the home station: central angle d, bearing angle c, the quadrant's
// reduced angle c_prime, and the pixel.
struct Projection {
    Spherical sphere;
    double c = 0.0;
    double c_prime = 0.0;
    bool east = true;
    bool north = true;
    std::int16_t x = 0;
    std::int16_t y = 0;
};

Projection project(std::int16_t latitude_min, std::int16_t longitude_min) {
    Projection p;
    p.sphere = spherical(latitude_min, longitude_min);
    const double d = p.sphere.d;
    const double c = bearing_angle(p.sphere.none, p.sphere.west, p.sphere.cosine);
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

// How far the stored quarter turns lie from the true ones, radians: kHalfPi - pi/2 for the
// first two quadrants, (kTwoPi - kThreeHalvesPi) - pi/2 for the last two.
struct QuarterTurnErrors {
    double east;
    double west;
};

QuarterTurnErrors quarter_turn_errors() {
    const long double half_pi = 1.570796326794896619231321691639751442L;
    return {static_cast<double>(static_cast<long double>(kHalfPi) - half_pi),
            static_cast<double>(static_cast<long double>(kTwoPi) -
                                static_cast<long double>(kThreeHalvesPi) - half_pi)};
}

// A value that lies farther than this from every whole number truncates to the same pixel
// as any value within 1e-12 of it. The closed form below differs from the steps with arc
// cosine, cosine and sine by at most some 1e-15 in the sine and cosine of the reduced angle
// (a few roundings each, none of them amplified: both start from the same bearing cosine),
// which is at most 1e-12 of a pixel on a radius of 200.
constexpr double kPixelEdgeGuard = 1e-8;

bool clear_of_pixel_edge(double value) {
    if (!(std::fabs(value) < 30000.0)) {
        return false;
    }
    const double fraction = std::fabs(value - static_cast<double>(static_cast<int>(value)));
    return fraction > kPixelEdgeGuard && fraction < 1.0 - kPixelEdgeGuard;
}

// The bearing cosine far enough from 0 and +-1 that the quadrant is plain from its sign.
constexpr double kQuadrantGuard = 1e-6;

}  // namespace

GreatCircle great_circle_from_home(double latitude_deg, double west_longitude_deg) {
    const double b = latitude_deg * kPi / kHalfTurnDegrees;
    const Spherical sphere =
        spherical_from({b, std::sin(b), std::cos(b)}, west_longitude_deg * kPi / kHalfTurnDegrees);
    const double c = bearing_angle(sphere.none, sphere.west, sphere.cosine);
    return GreatCircle{c, sphere.d, bearing_degrees(c), distance_miles(sphere.d)};
}

double bearing_degrees(double c) {
    return c * kHalfTurnDegrees / kPi;
}

// The bearing is left to map_point_bearing: the map renderer needs it for few of its points.
MapPoint map_point(std::int16_t latitude_min, std::int16_t longitude_min) {
    const Spherical sphere = spherical(latitude_min, longitude_min);
    const double cc = sphere.cosine;
    if (!sphere.none && std::fabs(cc) > kQuadrantGuard && std::fabs(cc) < 1.0 - kQuadrantGuard) {
        // The reduced angle's cosine and sine without the arc cosine: with s the sine of the
        // bearing and e the stored quarter turn's error, they are s - e cc and +-(cc + e s)
        // in every quadrant, e squared being far below a rounding.
        static const QuarterTurnErrors errors = quarter_turn_errors();
        const bool east = !sphere.west;
        const bool north = cc > 0.0;
        const double e = east ? errors.east : errors.west;
        const double sine = std::sqrt((1.0 - cc) * (1.0 + cc));
        const double cos_c_prime = sine - e * cc;
        const double sin_c_prime = north ? cc + e * sine : -(cc + e * sine);
        const double d = sphere.d;
        const double xc = xcenter;
        const double yc = ycenter;
        const double v = cos_c_prime * d * kMapRadius / kPi;
        const double w = sin_c_prime * d * kMapRadius / kPi;
        const double px = east ? v + xc : xc - v;
        const double py = north ? yc - w : w + yc;
        if (clear_of_pixel_edge(px) && clear_of_pixel_edge(py)) {
            return {static_cast<std::int16_t>(px), static_cast<std::int16_t>(py), cc, sphere.west,
                    false};
        }
    }
    const Projection p = project(latitude_min, longitude_min);
    return {p.x, p.y, p.sphere.cosine, p.sphere.west, p.sphere.none};
}

double map_point_bearing(const MapPoint& point) {
    return bearing_degrees(bearing_angle(point.none, point.west, point.cosine));
}

void getpixel_location(std::int16_t latitude_min, std::int16_t longitude_min,
                       std::int16_t heading) {
    const Projection p = project(latitude_min, longitude_min);
    bearing = bearing_degrees(p.c);
    distance = distance_miles(p.sphere.d);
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
