// The country file cty.dat in the working folder, behind the callsign search: while it lies
// there, a full callsign that no record begins with shows a prefix record of its entity.
#pragma once

#include <cstdint>

// Reads cty.dat again when it has appeared, changed or gone since the last look, so a newer
// copy dropped into the folder counts from the next search. A damaged file switches the
// fallback off and says so in the title only; a missing one is silent.
void look_for_country_file();

// The record the country file gives for the callsign in input, among the loaded records;
// -1 when there is no usable cty.dat, the text is not a callsign, or no prefix record of
// its entity is loaded.
std::int16_t country_file_record();
