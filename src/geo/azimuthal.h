// The azimuthal-equidistant view from a home station at full precision, for maps drawn at
// any size. Worked with unit vectors, so that a home station at a pole (where "north" is the
// direction of the meridian opposite its own) and points near the antipode stay well defined.
#pragma once

#include <array>

using unit_vector = std::array<double, 3>;

// latitude_deg North positive, longitude_east_deg East positive.
unit_vector to_unit_vector(double latitude_deg, double longitude_east_deg);

struct geo_degrees {
    double latitude;        // degrees, North positive
    double longitude_east;  // degrees, East positive, -180 to 180
};
geo_degrees to_degrees(const unit_vector& p);

// The home station and the directions North and East at it.
struct azimuthal_view {
    unit_vector home, north, east;
};
azimuthal_view view_from(double latitude_deg, double longitude_east_deg);

// Where a point lies seen from home: the central angle (radians, 0 to pi) and the bearing
// (radians, clockwise from North, -pi to pi).
struct polar_position {
    double angle_rad;
    double bearing_rad;
};
polar_position look_at(const azimuthal_view& view, const unit_vector& p);

// The point at a central angle and bearing from home: the inverse of look_at.
unit_vector point_at(const azimuthal_view& view, polar_position where);

// The point part of the way (0 to 1) along the great circle from a to b.
unit_vector along_great_circle(const unit_vector& a, const unit_vector& b, double fraction);
