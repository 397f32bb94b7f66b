#pragma once

#include <cstdint>

// Degrees of a record as whole minutes of arc: the nearest minute, an exact half minute
// away from zero. A value that is not a number, or one beyond the 16-bit range, gives a
// defined result instead of an undefined conversion.
std::int16_t degrees_to_minutes(double degrees);

// A record's West-positive longitude as East-positive whole minutes, the same rounding; the
// far end of the 16-bit range has no opposite, so the negated value is pinned into it.
std::int16_t east_minutes(double west_degrees);
