// TALVOREN_UNITS: the unit the results panel and its title give the distance in.
#pragma once

#include <string>

struct PanelUnit {
    bool kilometres = false;
    std::string note;  // why a setting given was not taken, for the farewell; else empty
};

// "km" gives kilometres; unset, empty or "mi" miles, as ever; any other text miles too, with
// a note that says so.
PanelUnit panel_unit();
