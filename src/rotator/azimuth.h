// Where a rotator turns for a bearing: the same direction within its own azimuth range, for
// an antenna mounted at an angle to the rotator's reading or one that works both ways.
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

// How the antenna sits on the rotator.
struct Antenna {
    double offset_deg = 0;       // the antenna points this far clockwise of the rotator's reading
    bool bidirectional = false;  // it works both ways (a dipole, a bidirectional Yagi)
};

// The azimuth to command so that `antenna` points at bearing_deg: the rotator turns to the
// bearing less the offset, as rotator_azimuth gives it. A bidirectional antenna points at
// the bearing or at its reciprocal, whichever the range holds, else whichever the rotator
// reaches with the shorter turn from current_az, else the lower azimuth: a bearing and its
// reciprocal give the same azimuth.
double antenna_azimuth(double bearing_deg, const Antenna& antenna, double min_az, double max_az,
                       std::optional<double> current_az);

// The bearing (0 to 360) `antenna` points at when the rotator reads azimuth_deg; of a
// bidirectional antenna's two, the one nearer toward_deg when that is given.
double antenna_bearing(double azimuth_deg, const Antenna& antenna,
                       std::optional<double> toward_deg);

}  // namespace rotator
