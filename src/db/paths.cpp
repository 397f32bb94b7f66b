#include "db/paths.h"

#include <cstdio>

#include "geo/getpixel_location.h"
#include "ui/state.h"

namespace {

// Within about a metre of the home station or of its antipode every direction leads there;
// the computation's rounding alone picks one.
constexpr double kNoDirectionRad = 1.6e-7;

// The whole circle, as the program's miles per degree make it.
constexpr double kCircumferenceMi = 360.0 * kMilesPerDegree;

std::string number(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

Paths paths_between(const Station& home, const Station& target) {
    qth.latitude = home.latitude_deg;
    qth.longitude = home.west_longitude_deg;
    const GreatCircle sp = great_circle_from_home(target.latitude_deg, target.west_longitude_deg);
    const bool has_bearing = sp.d_rad > kNoDirectionRad && kPi - sp.d_rad > kNoDirectionRad;
    // The long path leaves in the opposite direction and goes the rest of the way round.
    double lp_bearing = sp.bearing_deg + kHalfTurnDegrees;
    if (lp_bearing >= 360.0) {
        lp_bearing -= 360.0;
    }
    const double lp_mi = kCircumferenceMi - sp.distance_mi;
    return Paths{
        Path{has_bearing, sp.bearing_deg, sp.distance_mi, sp.distance_mi * kKilometresPerMile},
        Path{has_bearing, lp_bearing, lp_mi, lp_mi * kKilometresPerMile}};
}

std::string bearing_number(const char* format, double bearing_deg) {
    const std::string text = number(format, bearing_deg);
    return text == number(format, 360.0) ? number(format, 0.0) : text;
}
