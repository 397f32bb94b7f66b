// Great-circle bearing and distance from the home station, and the pixel of a point on the
// azimuthal-equidistant map centred on it.
#pragma once

#include <cstdint>
#include <span>

// The program's own values of pi and its multiples; every angle uses these, not full
// precision, so that pixels come out as the map has always drawn them.
inline constexpr double kPi = 3.1415926536;
inline constexpr double kMinusPi = -3.1415926536;
inline constexpr double kTwoPi = 6.2831853072;
inline constexpr double kHalfPi = 1.5707963268;
inline constexpr double kThreeHalvesPi = 4.7123889804;
inline constexpr float kHalfTurnDegrees = 180.0f;
inline constexpr float kMinutesPerDegree = 60.0f;
inline constexpr float kLowestCosine = -1.0f;
inline constexpr double kMilesPerDegree = 69.048;

// Map disc radius and rim pointer radius, pixels.
inline constexpr double kMapRadius = 200.0;
inline constexpr double kPointerRadius = 212.0;

// The great circle from the home station qth to a point: the bearing angle c and the central
// angle d the map projects, and the bearing and distance they give.
struct GreatCircle {
    double c_rad;  // bearing angle, clockwise from North, 0 to 2 pi
    double d_rad;  // central angle, 0 to pi
    double bearing_deg;
    double distance_mi;  // statute miles
};

// latitude_deg North positive, west_longitude_deg West positive, as the records hold them.
GreatCircle great_circle_from_home(double latitude_deg, double west_longitude_deg);

// latitude_min, longitude_min: whole minutes of arc, North and East positive.
// Sets bearing, distance, x and y; with heading exactly 1 also xpointer and ypointer.
void getpixel_location(std::int16_t latitude_min, std::int16_t longitude_min, std::int16_t heading);

// The pixel of an outline point, exactly as getpixel_location computes it, without the
// distance and without touching the program state; map_point_bearing gives its bearing.
struct MapPoint {
    std::int16_t x;
    std::int16_t y;
    std::int16_t latitude_min;
    std::int16_t longitude_min;
};
MapPoint map_point(std::int16_t latitude_min, std::int16_t longitude_min);
// The pixels of many points, each as map_point gives it, from their latitude_min and
// longitude_min.
void map_points(std::span<MapPoint> points);
// The bearing in degrees of a point, as getpixel_location sets bearing.
double map_point_bearing(const MapPoint& point);

// An outline point's pixel before truncation as getpixel_location works it out, and as the
// closed form that map_point takes where it can gives it. The closed form is not usable for
// points too close to home, its antipode or due North or South of home, nor for homes at a
// pole, beyond 180 degrees or not numbers; otherwise each of its values lies within half its
// guard of the first, and map_point takes the steps where one lies within its guard of a
// whole number.
struct MapPosition {
    double x;
    double y;
};
MapPosition exact_map_position(std::int16_t latitude_min, std::int16_t longitude_min);
struct ClosedMapPosition {
    bool usable = false;
    double x = 0.0;
    double y = 0.0;
    double guard_x = 0.0;
    double guard_y = 0.0;
};
ClosedMapPosition closed_map_position(std::int16_t latitude_min, std::int16_t longitude_min);
// The bearing in degrees of a bearing angle c (radians).
double bearing_degrees(double c);
