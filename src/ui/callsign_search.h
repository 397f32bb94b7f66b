// The menu's callsign search, which a followed station goes through too.
#pragma once

#include <cstdint>

// The record the menu's callsign search finds for input: the first, in table order, whose
// callsign begins with it; else the country file's record of its entity; -1 for none.
std::int16_t callsign_record();
