#include "rotator/azimuth.h"

#include <algorithm>
#include <cmath>

namespace rotator {
namespace {

// Rounding in the limits a rotator reports must not push an end out of its own range.
constexpr double kSlack_deg = 1e-6;

// Angle between two directions, 0 to 180 degrees.
double apart_deg(double a_deg, double b_deg) {
    const double d = std::fmod(std::fabs(a_deg - b_deg), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

}  // namespace

double rotator_azimuth(double bearing_deg, double min_az, double max_az,
                       std::optional<double> current_az) {
    if (!(max_az > min_az)) {
        return bearing_deg;
    }
    const double turns = std::ceil((min_az - kSlack_deg - bearing_deg) / 360.0);
    double best = 0;
    bool found = false;
    for (double az = bearing_deg + 360.0 * turns; az <= max_az + kSlack_deg; az += 360.0) {
        if (!found || (current_az && std::fabs(az - *current_az) < std::fabs(best - *current_az))) {
            best = az;
            found = true;
        }
    }
    if (!found) {
        best = apart_deg(bearing_deg, min_az) <= apart_deg(bearing_deg, max_az) ? min_az : max_az;
    }
    return std::clamp(best, min_az, max_az);
}

}  // namespace rotator
