#pragma once

// Loads location.dat into destination; ends the program when the file cannot be opened or a
// read fails. At most 700 records are taken; a trailing piece shorter than a record is dropped.
void get_locations();
