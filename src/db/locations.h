// The 58-byte location record: the layout of location.dat, of HOMEQTH.DAT and of the home
// station in memory.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct locations {
    std::array<char, 7> callsign;  // at most 6 characters and a NUL
    std::array<char, 19> city;     // at most 18
    std::array<char, 3> state;     // two-letter abbreviation for the USA and Canada
    std::array<char, 13> country;  // at most 12
    double latitude;               // degrees, North positive
    double longitude;              // degrees, West positive
};
#pragma pack(pop)

static_assert(sizeof(locations) == 58);
static_assert(offsetof(locations, callsign) == 0);
static_assert(offsetof(locations, city) == 7);
static_assert(offsetof(locations, state) == 26);
static_assert(offsetof(locations, country) == 29);
static_assert(offsetof(locations, latitude) == 42);
static_assert(offsetof(locations, longitude) == 50);
// The record is read and written byte for byte; its doubles are little-endian on disk.
static_assert(std::endian::native == std::endian::little,
              "location records are stored little-endian; this host would need byte swaps");

// Slots of the database table: 700 records and the spare slot behind them.
inline constexpr int kMaxRecords = 700;
inline constexpr int kSpareSlot = 700;
inline constexpr int kTableSlots = 701;
