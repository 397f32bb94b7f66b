#include "cluster/bands.h"

#include <algorithm>
#include <cctype>

namespace cluster {

std::optional<Band> band_of(double frequency_khz) {
    for (Band b = 0; b < kBands.size(); ++b) {
        if (frequency_khz >= kBands[b].low_khz && frequency_khz <= kBands[b].high_khz) {
            return b;
        }
    }
    return std::nullopt;
}

std::optional<Band> band_named(std::string_view name) {
    for (Band b = 0; b < kBands.size(); ++b) {
        if (std::equal(
                name.begin(), name.end(), kBands[b].name.begin(), kBands[b].name.end(),
                [](char a, char n) { return std::tolower(static_cast<unsigned char>(a)) == n; })) {
            return b;
        }
    }
    return std::nullopt;
}

bool passes(const BandSet& bands, double frequency_khz) {
    if (bands.none()) {
        return true;
    }
    const std::optional<Band> band = band_of(frequency_khz);
    return band && bands.test(*band);
}

}  // namespace cluster
