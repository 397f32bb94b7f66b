// Where the 640 x 480 picture goes in a window of any size, and the smooth shrink used when
// the window is smaller than the picture. Pure functions, checked without a window.
#pragma once

#include "platform/model/picture_scale.h"

namespace platform::sdl {

// Shared with the terminal's pictures (picture_scale.h).
using platform::area_average;
using platform::letterbox;
using platform::place_picture;
using platform::Placement;
using platform::Rect;

// The window's first size as a multiple of 640 x 480: 2 when the desktop's usable area
// holds 1280 x 960, otherwise 1.
int initial_scale(int usable_width, int usable_height);

struct Size {
    int w = 0, h = 0;
    bool operator==(const Size&) const = default;
};
// The smallest size the window may be made: 640 x 480, or the largest 4:3 size the
// desktop's usable area holds when it is smaller than that (an unknown area counts as
// large enough).
Size minimum_window(int usable_width, int usable_height);

// Where the status line goes in a window of width x height that shows the picture at
// `placement`: a row of 8 x 16 characters magnified `scale` times (as the picture is, as far
// as the bar is high). In the black bar below the picture, else above it, centred in the
// bar's height, from the picture's left edge and as wide as the picture; else at the bottom of
// the bar to its right, as wide as that bar. No characters where no bar holds a row of
// kStatusMinimum.
inline constexpr int kStatusMinimum = 20;
struct StatusStrip {
    int x = 0, y = 0;
    int scale = 1;
    int characters = 0;
    bool operator==(const StatusStrip&) const = default;
};
StatusStrip status_strip(int width, int height, const Placement& placement);

}  // namespace platform::sdl
