#pragma once

#include <cstdint>

// The main menu at work: waits until a record is chosen and sets selected. Returns 0 for a
// new search (text mode active), 1 for a continued one (graphics mode still active).
std::int16_t destination_search();
