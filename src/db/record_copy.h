// Copying records the way the database always has: only each text and its NUL move, so the
// bytes behind the NUL stay with their slot.
#pragma once

#include <array>
#include <cstddef>

#include "db/locations.h"

// A field from a damaged file without its NUL is cut at the field's last byte.
template <std::size_t N>
void copy_text(std::array<char, N>& to, const std::array<char, N>& from) {
    std::size_t n = 0;
    for (; n + 1 < N && from[n] != '\0'; ++n) {
        to[n] = from[n];
    }
    to[n] = '\0';
}

inline void copy_record(locations& to, const locations& from) {
    copy_text(to.callsign, from.callsign);
    copy_text(to.city, from.city);
    copy_text(to.state, from.state);
    copy_text(to.country, from.country);
    to.latitude = from.latitude;
    to.longitude = from.longitude;
}
