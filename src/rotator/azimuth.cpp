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

// A direction of -360..720 degrees as one of 0 to 360; 0 and 360 both stay as they are.
double within_turn(double direction_deg) {
    if (direction_deg < 0) {
        return direction_deg + 360.0;
    }
    return direction_deg > 360.0 ? direction_deg - 360.0 : direction_deg;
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

double antenna_azimuth(double bearing_deg, const Antenna& antenna, double min_az, double max_az,
                       std::optional<double> current_az) {
    // An offset of many turns is the same offset; kept within one, the sums stay exact.
    const double direction = within_turn(bearing_deg - std::remainder(antenna.offset_deg, 360.0));
    if (!antenna.bidirectional) {
        return rotator_azimuth(direction, min_az, max_az, current_az);
    }
    // Both directions below 360, so that a bearing and its reciprocal make the same pair.
    const double one = std::fmod(direction, 360.0);
    const double other = std::fmod(one + 180.0, 360.0);
    const double one_az = rotator_azimuth(one, min_az, max_az, current_az);
    const double other_az = rotator_azimuth(other, min_az, max_az, current_az);
    // A range too short for one of the two leaves the rotator at an end that points
    // elsewhere: the other, reached exactly, wins whatever the turn.
    const double one_miss = apart_deg(one_az, one);
    const double other_miss = apart_deg(other_az, other);
    if (std::fabs(one_miss - other_miss) > kSlack_deg) {
        return one_miss < other_miss ? one_az : other_az;
    }
    if (current_az) {
        const double one_turn = std::fabs(one_az - *current_az);
        const double other_turn = std::fabs(other_az - *current_az);
        if (std::fabs(one_turn - other_turn) > kSlack_deg) {
            return one_turn < other_turn ? one_az : other_az;
        }
    }
    return std::min(one_az, other_az);
}

double antenna_bearing(double azimuth_deg, const Antenna& antenna,
                       std::optional<double> toward_deg) {
    double bearing = std::fmod(azimuth_deg + std::remainder(antenna.offset_deg, 360.0), 360.0);
    if (bearing < 0) {
        bearing += 360.0;
    }
    if (antenna.bidirectional && toward_deg) {
        const double reverse = std::fmod(bearing + 180.0, 360.0);
        if (apart_deg(reverse, *toward_deg) < apart_deg(bearing, *toward_deg)) {
            bearing = reverse;
        }
    }
    return bearing;
}

}  // namespace rotator
