#pragma once

#include <cstddef>
#include <cstdint>

// The search rule: a field matches when it begins with text, letters compared without
// regard to case, over the length of text. A shorter field does not match.
bool field_matches(const char* field, std::size_t field_size, const char* text);

// The next record after index `after` that the search of kind fkey (0 callsign: only the
// neighbour; 1 city, 2 state, 3 country: every later record) finds for input; -1 if none.
std::int16_t next_match(std::int16_t after);
