#pragma once

// Rewrites location.dat from records 0 to records - 1. The records go to a new file beside
// it, which replaces location.dat only once it is complete and on disk, so a failed or cut-off
// write never damages the database. When the new file cannot be opened the program ends with
// open_failure_message; when writing it fails, with a message naming location.dat.
void write_locations(const char* open_failure_message);
