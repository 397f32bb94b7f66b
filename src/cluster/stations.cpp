#include "cluster/stations.h"

#include <algorithm>

namespace cluster {

bool note_station(RecentStations& recent, const Spot& spot, Clock::time_point now) {
    const std::optional<Band> band = band_of(spot.frequency_khz);
    // The call up to its NUL, the rest zero: whole arrays compare quickly.
    std::array<char, kCallBytes> call{};
    const auto end = std::find(spot.dx_call.begin(), spot.dx_call.end() - 1, '\0');
    std::copy(spot.dx_call.begin(), end, call.begin());
    const auto first = recent.held.begin();
    const auto last = first + static_cast<std::ptrdiff_t>(recent.count);
    const auto same = std::find_if(
        first, last, [&](const HeardStation& h) { return h.call == call && h.band == band; });
    if (same != last) {
        const bool is_new = now - same->last >= kSameStation;
        same->last = std::max(same->last, now);
        return is_new;
    }
    HeardStation* slot = nullptr;
    if (recent.count < recent.held.size()) {
        slot = &recent.held[recent.count++];
    } else {
        slot = &*std::min_element(first, last, [](const HeardStation& a, const HeardStation& b) {
            return a.last < b.last;
        });
    }
    *slot = {call, band, now};
    return true;
}

}  // namespace cluster
