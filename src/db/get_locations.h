#pragma once

#include <cstdio>

// Loads location.dat into destination; ends the program when the file cannot be opened or a
// read fails. At most 700 records are taken; a trailing piece shorter than a record is dropped.
void get_locations();

// Loads the records of an open location.dat into destination and counts them in records,
// by the same rules; false when a read failed, the table then holding the records before it.
bool load_locations(std::FILE* file);
