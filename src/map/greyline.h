// TALVOREN_GREYLINE: the night side of the earth over the map, the terminator between, and
// the day's sunrise and sunset at both ends of the path above the panel.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "db/locations.h"

struct GreylineSetting {
    bool on = false;
    bool now = false;       // "1": the moment each map is drawn
    std::int64_t time = 0;  // the moment given, seconds since the Unix epoch
    std::string error;      // why a value given was not taken; else empty
};

// Unset or empty: off. "1" or a UTC time such as 2027-06-21T12:00Z: on. Anything else: off,
// with a note that says so.
GreylineSetting greyline_setting();

// Shows the setting's part of the title: its time, or that a wrong value left it off.
void greyline_start();
// For the farewell: that a wrong value left the grey line off; else empty.
std::string greyline_note();

// Where a pixel of the map disc stands: the terminator is the night side's edge.
enum class PixelLight : std::uint8_t { outside, day, night, terminator };

// The light of every pixel of the map disc for one home station and moment.
class NightMap {
  public:
    static constexpr int kSide = 401;
    PixelLight at(int x, int y) const;

    int left = 0;
    int top = 0;
    std::vector<PixelLight> light;  // kSide rows of kSide
};

// The map of qth and the map centre at a moment; the disc's directions are kept for each
// home, the last map for each moment.
const NightMap& night_map(double unix_seconds);

// Night as a regular dither of black over the land and sea pixels, and the terminator over
// them in a colour the map has nowhere else; the compass ring, rim and outlines stay.
void shade_night(const NightMap& map);
inline constexpr int kTerminatorColor = 12;  // light red

// With the setting on: the night over the painted map, and the title's time.
void draw_night();

// "Sun here 07:41-16:19Z" and "there 21:52-07:02Z": sunrise and sunset on the UTC date of
// the moment, or the polar day or night there is instead.
std::array<std::string, 2> sun_rows(const locations& home, const locations& there,
                                    double unix_seconds);
// With the setting on: those rows for qth and destination[selected] above the panel, at the
// moment the night was drawn for.
void draw_sun_times();
