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

const char* path_name(Path path) {
    return path == Path::long_path ? "LP " : "SP ";
}

}  // namespace

std::string turning_text(double bearing_deg, Path path) {
    if (path == Path::unnamed) {
        return "rotator: turning to " + degrees(bearing_deg);
    }
    return "rotator: " + (path_name(path) + degrees(bearing_deg)) + " turning";
}

std::string at_text(double azimuth_deg, Path path) {
    double bearing_deg = std::fmod(azimuth_deg, 360.0);
    if (bearing_deg < 0) {
        bearing_deg += 360.0;
    }
    const std::string at = "at " + degrees(bearing_deg);
    return "rotator: " + (path == Path::unnamed ? at : path_name(path) + at);
}

std::string unreachable_text(const std::string& reason) {
    return "rotator: not reachable (" + reason + ")";
}

}  // namespace rotator
