// The rotator's state as the title shows it, after "Talvoren: SCREEN | ".
#pragma once

#include <string>

namespace rotator {

// "rotator: turning to 79°": bearing_deg as the panel shows it, whole degrees.
std::string turning_text(double bearing_deg);
// "rotator: at 79°": the reported azimuth as a bearing, 0 to 360.
std::string at_text(double azimuth_deg);
// "rotator: not reachable (Connection refused)".
std::string unreachable_text(const std::string& reason);

}  // namespace rotator
