// HOMEQTH.DAT, the home station: one location record in the current folder.
#pragma once

#include "db/locations.h"

inline constexpr const char* kHomeFile = "HOMEQTH.DAT";

enum class HomeRead { read, missing, short_file };

// Reads HOMEQTH.DAT, or the file at path, into home. Its texts are cut at their field's last
// byte, as a file from elsewhere may lack terminators. After short_file, home holds whatever
// bytes were read.
HomeRead read_home_station(locations& home, const char* path = kHomeFile);
