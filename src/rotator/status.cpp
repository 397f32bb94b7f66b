#include "rotator/status.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace rotator {
namespace {

// The degree sign, in UTF-8 as titles are.
std::string degrees(double value_deg) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%1.0f\u00b0", value_deg);
    return text.data();
}

}  // namespace

std::string turning_text(double bearing_deg) {
    return "rotator: turning to " + degrees(bearing_deg);
}

std::string at_text(double azimuth_deg) {
    double bearing_deg = std::fmod(azimuth_deg, 360.0);
    if (bearing_deg < 0) {
        bearing_deg += 360.0;
    }
    return "rotator: at " + degrees(bearing_deg);
}

std::string unreachable_text(const std::string& reason) {
    return "rotator: not reachable (" + reason + ")";
}

}  // namespace rotator
