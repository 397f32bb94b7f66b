// A station's place as the results panel writes it.
#pragma once

#include <array>
#include <cstddef>

#include "db/locations.h"

using PlaceText = std::array<char, 48>;

// Fields are printed up to their width even when a record from disk lacks the terminator.
template <std::size_t N>
int field_width(const std::array<char, N>&) {
    return static_cast<int>(N);
}

// The country alone without a city; the city with its state, or with the country when it has
// no state.
PlaceText place_text(const locations& place);
