// worldmap.dat as the map is rendered around a home station: the first 16 bytes place the
// home station, the rest is the outline file.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "fuzz_support.h"
#include "map/map_screen.h"
#include "platform/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHome = 2 * sizeof(double);
    if (size < kHome) {
        return 0;
    }
    double latitude = 0;
    double longitude = 0;
    std::memcpy(&latitude, data, sizeof latitude);
    std::memcpy(&longitude, data + sizeof latitude, sizeof longitude);
    // The form accepts only these ranges.
    qth.latitude = std::isfinite(latitude) ? std::fmod(latitude, 90.0) : 0.0;
    qth.longitude = std::isfinite(longitude) ? std::fmod(longitude, 180.0) : 0.0;
    write_input("worldmap.dat", data + kHome, size - kHome);
    startgrf();
    try {
        compass();
        drawmap();
    } catch (const ProgramEnded&) {
    }
    platform::closegraph();
    return 0;
}
