#include "geo/azimuthal.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

double dot(const UnitVector& a, const UnitVector& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

UnitVector cross(const UnitVector& a, const UnitVector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double norm(const UnitVector& a) {
    return std::sqrt(dot(a, a));
}

}  // namespace

UnitVector to_unit_vector(double latitude_deg, double longitude_east_deg) {
    const double phi = latitude_deg * kRadiansPerDegree;
    const double lambda = longitude_east_deg * kRadiansPerDegree;
    return {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
}

GeoDegrees to_degrees(const UnitVector& p) {
    return {std::atan2(p[2], std::hypot(p[0], p[1])) / kRadiansPerDegree,
            std::atan2(p[1], p[0]) / kRadiansPerDegree};
}

AzimuthalView view_from(double latitude_deg, double longitude_east_deg) {
    const double phi = latitude_deg * kRadiansPerDegree;
    const double lambda = longitude_east_deg * kRadiansPerDegree;
    return {to_unit_vector(latitude_deg, longitude_east_deg),
            {-std::sin(phi) * std::cos(lambda), -std::sin(phi) * std::sin(lambda), std::cos(phi)},
            {-std::sin(lambda), std::cos(lambda), 0.0}};
}

PolarPosition look_at(const AzimuthalView& view, const UnitVector& p) {
    // atan2 of sine and cosine keeps the angle exact near home and near the antipode, where
    // an arc cosine loses half its digits.
    const double angle = std::atan2(norm(cross(view.home, p)), dot(view.home, p));
    const double bearing = std::atan2(dot(p, view.east), dot(p, view.north));
    return {angle, bearing};
}

UnitVector point_at(const AzimuthalView& view, PolarPosition where) {
    const double c = std::cos(where.angle_rad), s = std::sin(where.angle_rad);
    const double n = std::cos(where.bearing_rad), e = std::sin(where.bearing_rad);
    UnitVector p{};
    for (int i = 0; i < 3; ++i) {
        p[i] = c * view.home[i] + s * (n * view.north[i] + e * view.east[i]);
    }
    return p;
}

UnitVector along_great_circle(const UnitVector& a, const UnitVector& b, double fraction) {
    const double omega = std::atan2(norm(cross(a, b)), dot(a, b));
    if (omega < 1e-12) {
        return a;
    }
    const double s = std::sin(omega);
    const double wa = std::sin((1.0 - fraction) * omega) / s;
    const double wb = std::sin(fraction * omega) / s;
    UnitVector p{wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2]};
    const double length = norm(p);
    for (double& v : p) {
        v /= length;
    }
    return p;
}
