// Maidenhead locators ("CN87", "CN87ts", "CN87ts52"): the centre of the square they name.
#pragma once

#include <optional>
#include <string_view>

struct GridCentre {
    double latitude;   // degrees, North positive
    double longitude;  // degrees, West positive, as the records hold it
};

// Two letters A-R, two digits, then optionally two letters A-X and then optionally two
// digits; letters in either case, nothing else around them. Anything else gives nothing.
std::optional<GridCentre> locator_centre(std::string_view text);
