// The land and the country borders the wall map is drawn from, built into the program from
// data/wallmap.dat (see tools/make_wallmap.py).
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "wallmap/map_geometry.h"

struct WallmapData {
    std::vector<EarthLine> land;     // closed rings, land on the right; no repeated last point
    std::vector<EarthLine> borders;  // open lines
};

// Decodes the file's bytes; an empty result for bytes that do not hold both sections whole.
WallmapData decode_wallmap_data(std::span<const unsigned char> bytes);

// The data built into the program, decoded once.
const WallmapData& builtin_wallmap_data();
