// The 640 x 480 picture in an area of pixels of any size: where it goes, in whole steps where
// it fits, and the averaging shrink below 1x. Pure functions, shared by the window and the
// terminal's pictures.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

// The largest 4:3 area centred in an area (a window) of that many pixels; the rest is black
// bars. Empty for an area of none.
Rect letterbox(int width, int height);

struct Placement {
    Rect area;  // where the picture shows in the area
    // Whole-number magnification, or 0 when the window is smaller than the picture and
    // the picture is shrunk to the area by averaging.
    int scale = 0;
    bool operator==(const Placement&) const = default;
};
// The picture in an area (a window) of that many pixels: the largest whole-number multiple
// of 640 x 480 that fits, centred, so every picture pixel has the same size; in an area
// smaller than 640 x 480 the largest 4:3 area, shrunk by averaging, because dropping
// whole rows and columns would change what the pixels say.
Placement place_picture(int width, int height);

// Shrinks a source_w x source_h picture of opaque ARGB pixels (row by row) to
// target_w x target_h, no larger in either direction: every target pixel is the mean of
// the source area it covers, parts of pixels weighed by the part covered, so that every
// stroke of a glyph still shows.
void area_average(std::span<const std::uint32_t> source, int source_w, int source_h,
                  std::span<std::uint32_t> target, int target_w, int target_h);

}  // namespace platform
