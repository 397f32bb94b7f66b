#pragma once

#include <cstdint>

// Puts records 0 to records - 1 into callsign order, showing "Please Wait!" before every
// pass, then rewrites location.dat.
void sort();
// Exchanges records i and i + 1 through the spare slot; always 0.
std::int16_t swap(std::int16_t i);
