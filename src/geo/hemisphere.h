// Coordinates written with hemisphere letters, as hams give them: "47.6N 122.33W",
// "33.87S,151.21E", "N 51.5 W 0.12", "47.6°N 122.33°W", "47 36 N 122 20 W".
#pragma once

#include <optional>
#include <string_view>

// Which way the longitude counts in the result: the records hold it West positive, the
// map's points East positive.
enum class LongitudeSign { east_positive, west_positive };

struct HemispherePoint {
    double latitude;   // degrees, North positive
    double longitude;  // degrees, signed as asked
};

// Two decimal numbers of degrees (or whole degrees followed by minutes, and whole minutes by
// seconds, "47 36 N"), each with one hemisphere letter (N or S for the latitude,
// E or W for the longitude, either case) before or after it, latitude first or second as
// the letters say; blanks, a comma or a degree sign may stand between the parts. The numbers
// carry no sign; the latitude is at most 90 and the longitude at most 180 degrees. Anything
// else gives nothing.
std::optional<HemispherePoint> parse_hemisphere_coordinates(std::string_view text,
                                                            LongitudeSign sign);
