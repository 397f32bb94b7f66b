// Short and long path from the home station to a station, from the program's own
// great-circle computation.
#pragma once

#include <string>

#include "db/targets.h"
#include "geo/units.h"

struct Path {
    bool has_bearing;  // false where home and target coincide or are antipodes
    double bearing_deg;
    double distance_mi;
    double distance_km;
};

struct Paths {
    Path short_path;
    Path long_path;
};

// Sets qth to home for the computation; the short path's bearing and miles are exactly
// those the results panel shows before rounding.
Paths paths_between(const Station& home, const Station& target);

// A bearing as the printf format prints it; one that would print as 360 is due North and
// prints as 0.
std::string bearing_number(const char* format, double bearing_deg);
