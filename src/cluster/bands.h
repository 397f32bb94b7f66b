// The amateur bands from 160 m to 70 cm, by frequency and by name ("20m"), and a set of them
// for --band.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string_view>

namespace cluster {

struct BandEdges {
    std::string_view name;
    double low_khz;  // both edges belong to the band
    double high_khz;
};

// The edges hold in every IARU region: each band spans all three regions' allocations
// together, and 60 m the national ones around 5.3 MHz.
inline constexpr std::array<BandEdges, 15> kBands{{
    {"160m", 1800, 2000},
    {"80m", 3500, 4000},
    {"60m", 5250, 5450},
    {"40m", 7000, 7300},
    {"30m", 10100, 10150},
    {"20m", 14000, 14350},
    {"17m", 18068, 18168},
    {"15m", 21000, 21450},
    {"12m", 24890, 24990},
    {"10m", 28000, 29700},
    {"6m", 50000, 54000},
    {"4m", 70000, 70500},
    {"2m", 144000, 148000},
    {"1.25m", 222000, 225000},
    {"70cm", 420000, 450000},
}};

using Band = std::size_t;  // an index into kBands

// The band the frequency lies in; nothing outside them all.
std::optional<Band> band_of(double frequency_khz);

// The band a name gives ("20m", "20M", "70cm"); nothing for any other text.
std::optional<Band> band_named(std::string_view name);

// The bands --band names; none named lets every frequency through.
using BandSet = std::bitset<kBands.size()>;

// Whether a spot on frequency_khz passes the set: always when it is empty, else only in one
// of its bands.
bool passes(const BandSet& bands, double frequency_khz);

}  // namespace cluster
