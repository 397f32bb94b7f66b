// The azimuthal-equidistant view from a home station at full precision, for maps drawn at
// any size. Worked with unit vectors, so that a home station at a pole (where "north" is the
// direction of the meridian opposite its own) and points near the antipode stay well defined.
#pragma once

#include <array>

using UnitVector = std::array<double, 3>;

// latitude_deg North positive, longitude_east_deg East positive.
UnitVector to_unit_vector(double latitude_deg, double longitude_east_deg);

struct GeoDegrees {
    double latitude;        // degrees, North positive
    double longitude_east;  // degrees, East positive, -180 to 180
};
GeoDegrees to_degrees(const UnitVector& p);

// The home station and the directions North and East at it.
struct AzimuthalView {
    UnitVector home, north, east;
};
AzimuthalView view_from(double latitude_deg, double longitude_east_deg);

// Where a point lies seen from home: the central angle (radians, 0 to pi) and the bearing
// (radians, clockwise from North, -pi to pi).
struct PolarPosition {
    double angle_rad;
    double bearing_rad;
};
PolarPosition look_at(const AzimuthalView& view, const UnitVector& p);

// The point at a central angle and bearing from home: the inverse of look_at.
UnitVector point_at(const AzimuthalView& view, PolarPosition where);

// The point part of the way (0 to 1) along the great circle from a to b.
UnitVector along_great_circle(const UnitVector& a, const UnitVector& b, double fraction);
