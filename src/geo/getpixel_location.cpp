#include "geo/getpixel_location.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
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
    // The closed form of map_point may be used: a finite home off the poles whose longitude
    // lies within -180 to 180 degrees. cos_l and sin_l: of longitude_rad - kTwoPi,
    // longitude_rad and longitude_rad + kTwoPi, for the three ways l is brought into -pi to pi.
    bool closed = false;
    std::array<double, 3> cos_l{};
    std::array<double, 3> sin_l{};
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
        terms.closed = std::isfinite(terms.a) && terms.cos_a > 0.0 &&
                       std::fabs(qth.longitude) <= kHalfTurnDegrees;
        const double h = terms.longitude_rad;
        const std::array<double, 3> shifted = {h - kTwoPi, h, h + kTwoPi};
        for (std::size_t k = 0; k < shifted.size(); ++k) {
            terms.cos_l[k] = std::cos(shifted[k]);
            terms.sin_l[k] = std::sin(shifted[k]);
        }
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

// A West-positive longitude in radians with its cosine and sine.
struct LongitudeTerms {
    double w;
    double cos_w;
    double sin_w;
};

const std::vector<LongitudeTerms>& longitude_table() {
    static const std::vector<LongitudeTerms> table = [] {
        std::vector<LongitudeTerms> t(2 * kMinutesToAntimeridian + 1);
        for (int m = -kMinutesToAntimeridian; m <= kMinutesToAntimeridian; ++m) {
            const double w = longitude_rad(m);
            t[static_cast<std::size_t>(m + kMinutesToAntimeridian)] = {w, std::cos(w), std::sin(w)};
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
        return longitude_table()[static_cast<std::size_t>(west_min + kMinutesToAntimeridian)].w;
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
    double px = 0.0;  // the pixel before truncation
    double py = 0.0;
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
    p.px = p.east ? v + xc : xc - v;
    p.py = p.north ? yc - w : w + yc;
    p.x = to_pixel(p.px);
    p.y = to_pixel(p.py);
    return p;
}

// The closed form of an outline point's pixel: the same projection with one arc cosine and
// two square roots where the steps above take seven trigonometric functions. It gives the
// value before truncation to within guard of theirs; how far apart the two may lie is worked
// out below, in eps = 2^-52, assuming no more than 2 ulp for each of cos, sin and acos (the C
// library documents 1) and half an eps for each basic operation:
//  - cos l from the tables by the sum of angles: its angle lies within 3 pi eps of the l
//    worked out (both roundings of l and that of the shifted home longitude), the four table
//    terms and the products add under 7 eps: under 19 eps in all; the steps' cos l 2 eps.
//    The cosine S of the central angle is then off by 21 and 3.5 eps.
//  - d = acos S: off by 1.01 dS / sin d + 4 eps each, while sin d >= 2^-16 keeps dS far below
//    sin^2 d.
//  - the bearing cosine: the steps' numerator sin b - sin a cos d is off by 11 eps and their
//    divisor cos a sin d by 3.6 eps / sin^2 d + 6 eps / sin d + eps relative; the closed
//    form's by 22 eps and 21 eps / sin^2 d + 2 eps. Together the two bearing cosines lie
//    within 34 eps / (cos a sin d) + 35 eps / sin^2 d of each other: ec below, twice that.
//  - the reduced angle: the steps' arc cosine turns that into 1.01 ec / sin C of angle while
//    ec <= sin^2 C / 128 (so no cosine is clamped), plus 8 eps for the arc cosine, the
//    subtractions from the quarter turns, and cos or sin; for its sine (the y offset) the
//    angle's error is multiplied by its cosine, sin C, and gives 1.01 ec + 7 eps.
//  - the offsets R cos c' and R sin c' with R = d 200 / pi: 1.5 eps R of roundings each
//    way, and 63.7 (dd) from the two central angles: 1567 eps / sin d + 510 eps.
//  - the sum with the centre: half an eps of |value| each way.
// For x: R (1.01 ec / sin C + 16 eps) + 1567 eps / sin d + 510 eps + eps |xc| with R <= 200;
// the guard is twice that and more (y alike, without the 1 / sin C). Where a value lies
// within its guard of a whole number, the two may truncate apart, and the steps decide.
constexpr double kEps = 0x1p-52;
constexpr double kLowestSine = 0x1p-16;
constexpr double kRadiusPerRadian = kMapRadius / kPi;

// How far the stored quarter turns lie from the true ones, radians: kHalfPi - pi/2 for the
// first two quadrants, (kTwoPi - kThreeHalvesPi) - pi/2 for the last two. Far below a
// rounding of 1 once squared, they shift the reduced angle's cosine and sine by e sin and
// e cos.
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

// The distance of a value from the nearest whole number; only for |value| < 2^31.
double edge_distance(double value) {
    const double t = std::fabs(value - static_cast<double>(static_cast<int>(value)));
    return std::min(t, 1.0 - t);
}

// What the closed form needs of the home station, the tables and the centre, fetched once
// for many points.
struct ClosedTerms {
    const HomeTerms& home;
    const LatitudeTerms* latitudes;    // from the South pole
    const LongitudeTerms* longitudes;  // from 180 degrees East
    QuarterTurnErrors errors;
    double xc;
    double yc;
};

ClosedTerms closed_terms() {
    static const QuarterTurnErrors errors = quarter_turn_errors();
    return {home_terms(), latitude_table().data(),      longitude_table().data(),
            errors,       static_cast<double>(xcenter), static_cast<double>(ycenter)};
}

// The closed form of one point in three steps, so that a batch can take each step for many
// points in turn (the arc cosine between the other two): the bearing's cosine and sine, the
// central angle d = acos s, then the pixel and its guards.
struct Bearing {
    double s = 1.0;  // cos d
    double cos_c = 0.0;
    double sin_c = 0.0;
    double ec = 0.0;         // how far apart the two ways' bearing cosines may lie
    double inv_sin_d = 0.0;  // 1 / sin d
    bool west = false;
    bool usable = false;
};

Bearing closed_bearing(const ClosedTerms& t, std::int16_t latitude_min,
                       std::int16_t longitude_min) {
    const int west_min = -static_cast<int>(longitude_min);
    if (!t.home.closed || std::abs(latitude_min) > kMinutesToPole ||
        std::abs(west_min) > kMinutesToAntimeridian) {
        return {};
    }
    const HomeTerms& home = t.home;
    const LatitudeTerms& point = t.latitudes[latitude_min + kMinutesToPole];
    const LongitudeTerms& lon = t.longitudes[west_min + kMinutesToAntimeridian];
    // l as the steps work it out, which also decides the side; cos l by the sum of angles.
    double l = home.longitude_rad - lon.w;
    std::size_t shift = 1;
    if (l < kMinusPi) {
        l += kTwoPi;
        shift = 2;
    } else if (l > kPi) {
        l -= kTwoPi;
        shift = 0;
    }
    const double cos_l = home.cos_l[shift] * lon.cos_w + home.sin_l[shift] * lon.sin_w;
    Bearing b;
    b.s = std::clamp(home.sin_a * point.sin_b + home.cos_a * point.cos_b * cos_l, -1.0, 1.0);
    const double sin_d = std::sqrt((1.0 - b.s) * (1.0 + b.s));
    // 1 / (cos a sin d), and 1 / sin d from it.
    const double inv = 1.0 / (home.cos_a * sin_d);
    b.inv_sin_d = home.cos_a * inv;
    b.cos_c = (point.sin_b - home.sin_a * b.s) * inv;
    const double sin2_c = (1.0 - b.cos_c) * (1.0 + b.cos_c);
    b.ec = 64.0 * kEps * (inv + b.inv_sin_d * b.inv_sin_d);
    b.sin_c = std::sqrt(sin2_c);
    b.west = l < 0.0;
    // Also false where a term is not a number.
    b.usable = sin_d >= kLowestSine && b.ec * 128.0 <= sin2_c && !(l == 0.0 && home.a == point.b);
    return b;
}

// The pixel by the closed form, before truncation, and its guards. The guard of x is
// guard_x_times_sin_c / sin_c, kept apart so that the renderer need not divide.
struct Closed {
    double x = 0.0;
    double y = 0.0;
    double guard_x_times_sin_c = 0.0;
    double guard_y = 0.0;
};

Closed closed_pixel(const ClosedTerms& t, const Bearing& b, double d) {
    const double e = b.west ? t.errors.west : t.errors.east;
    const double r = d * kRadiusPerRadian;
    const double v = r * (b.sin_c - e * b.cos_c);
    const double w = r * (b.cos_c + e * b.sin_c);
    const double common = 4096.0 * kEps * b.inv_sin_d + 8192.0 * kEps;
    return {b.west ? t.xc - v : t.xc + v, t.yc - w,
            2.0 * r * b.ec + (common + 2.0 * kEps * std::fabs(t.xc)) * b.sin_c,
            2.0 * r * b.ec + common + 2.0 * kEps * std::fabs(t.yc)};
}

// The closed form's pixel, truncated, where it truncates as the steps' does.
bool clear_of_edges(const Bearing& b, const Closed& c) {
    // The values stay within 16 bits and far inside the range of int.
    return b.usable && std::fabs(c.x) < 30000.0 && std::fabs(c.y) < 30000.0 &&
           edge_distance(c.x) * b.sin_c > c.guard_x_times_sin_c && edge_distance(c.y) > c.guard_y;
}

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

ClosedMapPosition closed_map_position(std::int16_t latitude_min, std::int16_t longitude_min) {
    const ClosedTerms terms = closed_terms();
    const Bearing b = closed_bearing(terms, latitude_min, longitude_min);
    if (!b.usable) {
        return {};
    }
    const Closed c = closed_pixel(terms, b, std::acos(b.s));
    return {true, c.x, c.y, c.guard_x_times_sin_c / b.sin_c, c.guard_y};
}

MapPosition exact_map_position(std::int16_t latitude_min, std::int16_t longitude_min) {
    const Projection p = project(latitude_min, longitude_min);
    return {p.px, p.py};
}

// The bearing is left to map_point_bearing: the map renderer needs it for few of its points.
void map_points(std::span<MapPoint> points) {
    const ClosedTerms terms = closed_terms();
    constexpr std::size_t kPart = 64;
    std::array<Bearing, kPart> bearings;
    std::array<double, kPart> angles;
    for (std::size_t begin = 0; begin < points.size(); begin += kPart) {
        const std::span<MapPoint> part =
            points.subspan(begin, std::min(kPart, points.size() - begin));
        for (std::size_t i = 0; i < part.size(); ++i) {
            bearings[i] = closed_bearing(terms, part[i].latitude_min, part[i].longitude_min);
        }
        for (std::size_t i = 0; i < part.size(); ++i) {
            angles[i] = std::acos(bearings[i].s);
        }
        for (std::size_t i = 0; i < part.size(); ++i) {
            MapPoint& p = part[i];
            const Closed c = closed_pixel(terms, bearings[i], angles[i]);
            if (clear_of_edges(bearings[i], c)) {
                p.x = static_cast<std::int16_t>(c.x);
                p.y = static_cast<std::int16_t>(c.y);
            } else {
                const Projection exact = project(p.latitude_min, p.longitude_min);
                p.x = exact.x;
                p.y = exact.y;
            }
        }
    }
}

MapPoint map_point(std::int16_t latitude_min, std::int16_t longitude_min) {
    MapPoint p{0, 0, latitude_min, longitude_min};
    map_points(std::span(&p, 1));
    return p;
}

double map_point_bearing(const MapPoint& point) {
    const Spherical sphere = spherical(point.latitude_min, point.longitude_min);
    return bearing_degrees(bearing_angle(sphere.none, sphere.west, sphere.cosine));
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
