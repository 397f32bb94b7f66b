// The program state: the globals every part of the main program reads and writes.
// All start zeroed except exitmessage.
#pragma once

#include <array>
#include <cstdint>

#include "db/locations.h"

inline constexpr int kExitMessageBytes = 80;
inline constexpr int kInputBytes = 19;  // 18 characters and a NUL
inline constexpr int kViewRows = 12;
inline constexpr int kViewRowBytes = 66;
inline constexpr int kScreenSlotBytes = 4096;

extern std::array<char, kExitMessageBytes> exitmessage;  // printed by quit
extern std::int16_t xcenter, ycenter;                    // map centre, pixels
extern std::int16_t x, y;                                // pixel of the last projected point
extern std::int16_t xpointer, ypointer;                  // rim pointer of the last heading call
extern locations qth;                                    // the home station
extern double bearing;                                   // degrees clockwise from true North
extern double distance;                                  // statute miles
extern std::array<char, 4> degree;                       // bearing as drawn, 1 to 3 digits
extern std::array<locations, kTableSlots> destination;   // the database and the spare slot
extern std::int16_t records;                             // records held in destination
extern std::int16_t selected;                            // index of the chosen record
extern std::array<char, kInputBytes> input;              // the line-input buffer
extern std::int16_t fkey;                                // kind of the last search
extern std::array<std::array<char, kViewRowBytes>, kViewRows> view_table;      // editor rows
extern std::array<std::array<std::uint8_t, kScreenSlotBytes>, 2> screensaver;  // 0 caller, 1 menu
extern std::int16_t curx, cury;  // caller's cursor at start, 1-based

// Ends the program: back to text mode, the caller's screen and cursor restored, exitmessage
// printed there. The exit status is always 0.
[[noreturn]] void quit();
