#pragma once

#include <cstdint>

// Makes sure the home station qth is set: loads HOMEQTH.DAT, or asks for it when force is 1
// or the file cannot be opened.
void checkqth(std::int16_t force);
