#include "cluster/stations.h"

#include <algorithm>
#include <string_view>

namespace cluster {

bool note_station(RecentStations& recent, const Spot& spot, Clock::time_point now) {
    const std::optional<Band> band = band_of(spot.frequency_khz);
    const auto first = recent.held.begin();
    const auto last = first + static_cast<std::ptrdiff_t>(recent.count);
    const auto same = std::find_if(first, last, [&](const HeardStation& h) {
        return h.band == band && std::string_view(h.call.data()) == spot.dx_call.data();
    });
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
    *slot = {spot.dx_call, band, now};
    return true;
}

}  // namespace cluster
