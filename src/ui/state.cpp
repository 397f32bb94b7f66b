#include "ui/state.h"

std::array<char, kExitMessageBytes> exitmessage = {
    "73 from Q3VEX...Please notify me of any unexplained errors or problems."};
std::int16_t xcenter, ycenter;
std::int16_t x, y;
std::int16_t xpointer, ypointer;
locations qth;
double bearing;
double distance;
std::array<char, 4> degree;
std::array<locations, kTableSlots> destination;
std::int16_t records;
std::int16_t selected;
std::array<char, kInputBytes> input;
std::int16_t fkey;
std::array<std::array<char, kViewRowBytes>, kViewRows> view_table;
std::array<std::array<std::uint8_t, kScreenSlotBytes>, 2> screensaver;
std::int16_t curx, cury;
