#include "db/place_text.h"

#include <cstdio>

PlaceText place_text(const locations& place) {
    PlaceText text{};
    if (place.city[0] == '\0') {
        std::snprintf(text.data(), text.size(), "%.*s", field_width(place.country),
                      place.country.data());
    } else if (place.state[0] == '\0') {
        std::snprintf(text.data(), text.size(), "%.*s, %.*s", field_width(place.city),
                      place.city.data(), field_width(place.country), place.country.data());
    } else {
        std::snprintf(text.data(), text.size(), "%.*s, %.*s", field_width(place.city),
                      place.city.data(), field_width(place.state), place.state.data());
    }
    return text;
}
