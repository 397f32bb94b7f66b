// The main menu screen, drawn once and kept in slot 1 of screensaver, and the line editor
// behind every text field.
#pragma once

#include <array>
#include <cstdint>

inline constexpr const char* version = "                                 Version 1.5";

inline constexpr std::array<const char*, 25> searchtext = {
    "WELCOME TO",
    "Q3VEX",
    "'s",
    "DIRECTION AND DISTANCE PROGRAM",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "ESC",
    "City  ",
    "State  ",
    "Country  ",
    "Setup  ",
    "Edit  ",
    "Quit",
    "Please Enter DX",
    "Callsign: ",
    "City: ",
    "State: ",
    "Country: ",
    "Sorry, Request Not In Data Base!",
    "<ESC>",
    " Returns to Main Menu.",
    "",
};

// Draws the main menu and saves the finished screen in slot 1. Leaves the menu window
// active, light grey background, blue text, and the cursor after "Callsign: ".
void mk_window();

// The function-key legend on row 14 of the menu window, with the given separator between
// key name and label ('=' on the saved menu, '-' after a failed search).
void draw_legend(char separator);

// Edits input in place at column x, row y of the active window; i is the write position.
// Returns on Enter, or on ESC with 27 as the first character of input.
void getinput(std::int16_t x, std::int16_t y, std::int16_t i);

// A coordinate field showing the value stored for it, in the typed colour, from column on.
void show_degrees(int column, int row, double degrees);

// After a Maidenhead locator typed in a latitude field: the centre's latitude in that field
// and, on the row below, the longitude prompt at prompt_column with the longitude after it,
// both values in the typed colour, as if typed there.
void show_grid_centre(int latitude_column, int latitude_row, int prompt_column,
                      const char* longitude_prompt, double latitude, double longitude);
