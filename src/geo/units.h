// The statute mile, in which the program's sphere and its panel count.
#pragma once

inline constexpr double kKilometresPerMile = 1.609344;
