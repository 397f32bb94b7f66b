#pragma once

#include <cstdint>

// Degrees of a record as whole minutes of arc: the nearest minute, an exact half minute
// away from zero. A value that is not a number, or one beyond the 16-bit range, gives a
// defined result instead of an undefined conversion.
std::int16_t degrees_to_minutes(double degrees);
