// Where a rotator turns for a bearing: the same direction within its own azimuth range.
#pragma once

#include <optional>

namespace rotator {

// The azimuth (degrees) to command for bearing_deg (0 to 360, clockwise from North) on a
// rotator that turns from min_az to max_az (-180..180, 0..360, 0..450 and so on). Of the
// angles within the range that point the same way, the nearest to current_az where the
// position is known, else the lowest. A range too short to hold the direction gives its
// end nearer the bearing; a range with no width gives the bearing unchanged.
double rotator_azimuth(double bearing_deg, double min_az, double max_az,
                       std::optional<double> current_az);

}  // namespace rotator
