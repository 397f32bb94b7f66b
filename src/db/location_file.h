#pragma once

// Rewrites location.dat from records 0 to records - 1. The records go to a new file beside
// it, which replaces location.dat only once it is complete and on disk, so a failed or cut-off
// write never damages the database (platform/host/file_rewrite.h says what links, modes, devices
// and a folder that takes no new file get). When location.dat cannot be opened for writing,
// the program ends with open_failure_message; when writing fails, with a message naming
// location.dat.
void write_locations(const char* open_failure_message);
