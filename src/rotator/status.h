// The rotator's state as the title shows it, after "Talvoren: SCREEN | ".
#pragma once

#include <string>

namespace rotator {

// Which way to the station shown a bearing is, when the user picked one (Alt+L, Alt+S);
// a bearing the map shows is said without a path.
enum class Path { unnamed, short_path, long_path };

// "rotator: turning to 79°", with a path "rotator: LP 259° turning": bearing_deg as the panel
// shows it, whole degrees.
std::string turning_text(double bearing_deg, Path path = Path::unnamed);
// "rotator: at 79°", with a path "rotator: LP at 259°": the reported azimuth as a bearing,
// 0 to 360.
std::string at_text(double azimuth_deg, Path path = Path::unnamed);
// "rotator: not reachable (Connection refused)".
std::string unreachable_text(const std::string& reason);

}  // namespace rotator
