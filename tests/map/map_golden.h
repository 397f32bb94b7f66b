// The map as today's renderer draws it, reduced to fingerprints: the whole surface after a
// rebuild, and every projected outline point, for home stations all over the globe. The
// expected fingerprints in tests/data/map_golden.txt were written by map_golden_write; any
// change to a single pixel, bearing bit or state value makes them differ.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace map_golden {

enum class Kind { map, points, sweeps };

struct Home {
    Kind kind;
    double latitude;   // degrees, North positive
    double longitude;  // degrees, West positive
};

// Every case, in the order of the golden file.
std::vector<Home> cases();

// The fingerprint of a case; the current directory must be writable (worldmap.dat is put
// there). shipped_outline is data/worldmap.dat.
std::uint64_t fingerprint(const Home& home, const std::filesystem::path& shipped_outline);

const char* kind_name(Kind kind);
// One line of the golden file.
std::string golden_line(const Home& home, std::uint64_t fingerprint);

}  // namespace map_golden
