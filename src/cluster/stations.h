// Which spots name a new station: the same call on the same band within ten minutes is one
// station, however many spotters report it. Time comes from the caller.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

#include "cluster/bands.h"
#include "cluster/spot.h"

namespace cluster {

inline constexpr std::chrono::minutes kSameStation{10};
// Stations held at once; when all are recent, the one heard longest ago makes room.
inline constexpr std::size_t kStationsHeld = 4096;

using Clock = std::chrono::steady_clock;

struct HeardStation {
    std::array<char, kCallBytes> call;
    std::optional<Band> band;  // none: outside the bands, all such spots counting as one band
    Clock::time_point last;    // when it was last spotted
};

struct RecentStations {
    std::array<HeardStation, kStationsHeld> held;
    std::size_t count = 0;
};

// Notes a spot heard at `now`; true when it names a new station: its DX call was not spotted
// on its band in the ten minutes before. Each spot renews the ten minutes, so a station
// spotted on and on stays one.
bool note_station(RecentStations& recent, const Spot& spot, Clock::time_point now);

// What a station's position is looked up by: the DX grid the node sent, else the call.
inline std::string_view position_key(const Spot& spot) {
    return spot.dx_grid[0] != '\0' ? std::string_view(spot.dx_grid.data())
                                   : std::string_view(spot.dx_call.data());
}

}  // namespace cluster
