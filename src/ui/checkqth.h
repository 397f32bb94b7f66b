#pragma once

#include <cstdint>

// Makes sure the home station qth is set: loads HOMEQTH.DAT, or asks for it when force is 1
// or the file cannot be opened.
void checkqth(std::int16_t force);

// The main menu's home-station screen: shows qth and asks whether to change it; Y runs the
// form through checkqth(1). Returns to the menu in every case.
void show_home_station();
