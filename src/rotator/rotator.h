// The antenna rotator the user names in TALVOREN_ROTATOR, turned to every bearing the map
// shows. Without the setting none of this does anything.
#pragma once

#include <string>

// Reads the setting and, when it names a rotator, starts driving it; a bad setting leaves
// the rotator off and is told in the farewell.
void rotator_start();

// Turns the rotator to bearing_deg; returns at once.
void rotator_point(double bearing_deg);

// Whether the setting named a rotator, which the program drives.
bool rotator_driven();
// Turns the rotator to the long path of the station whose short-path bearing is
// bearing_deg, or back to its short path; the title names the path. Returns at once.
void rotator_point_path(double bearing_deg, bool long_path);

// Closes the rotator once it has been sent the last bearing, waiting at most 1 s; the
// farewell's extra line when the setting was bad or the rotator failed or did not answer
// during the run, else an empty text.
std::string rotator_stop();
