// Maidenhead locators ("CN87", "CN87ts", "CN87ts52"): the centre of the square they name,
// and the square a place lies in.
#pragma once

#include <array>
#include <optional>
#include <string_view>

struct GridCentre {
    double latitude;   // degrees, North positive
    double longitude;  // degrees, West positive, as the records hold it
};

// Two letters A-R, two digits, then optionally two letters A-X and then optionally two
// digits; letters in either case, nothing else around them. Anything else gives nothing.
std::optional<GridCentre> locator_centre(std::string_view text);

// The six-character locator (field, square, subsquare: "CN87uo") of a place; latitude_deg
// North positive, west_longitude_deg West positive. The North pole and the 180th meridian
// East fall into the last row and column.
std::array<char, 7> locator_of(double latitude_deg, double west_longitude_deg);
