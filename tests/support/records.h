// Location records made for tests: each text ends inside its field, the rest zero.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "db/locations.h"

namespace testing_support {

template <std::size_t N>
void put(std::array<char, N>& field, const char* text) {
    field.fill('\0');
    std::memcpy(field.data(), text, std::min(std::strlen(text), N - 1));
}

inline locations record(const char* call, const char* city, const char* state,
                        const char* country) {
    locations r{};
    put(r.callsign, call);
    put(r.city, city);
    put(r.state, state);
    put(r.country, country);
    return r;
}

// The record moved to a place: degrees, North and West positive.
inline locations at(locations r, double latitude_deg, double west_longitude_deg) {
    r.latitude = latitude_deg;
    r.longitude = west_longitude_deg;
    return r;
}

}  // namespace testing_support
