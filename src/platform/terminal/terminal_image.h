// The graphics screen as a real picture, for terminals that show them (sixel, kitty): where
// it goes and how large, by the window's rule, and its encodings.
#pragma once

#include <string>
#include <string_view>

#include "platform/model/graphics_surface.h"
#include "platform/terminal/terminal_graphics.h"

namespace platform::terminal {

// Where the picture shows in the terminal, and at what size.
struct ImagePlacement {
    int column = 1;  // 1-based cell of the picture's top left corner
    int row = 1;
    int width = kGraphicsWidth;  // in pixels
    int height = kGraphicsHeight;
    // Whole magnification, or 0 where the picture is shrunk to width x height by averaging.
    int scale = 1;
    bool operator==(const ImagePlacement&) const = default;
};

// The picture in a terminal of that size, as the window places it (place_picture): the
// largest whole multiple of 640 x 480 that fits the text area, else the largest 4:3 size,
// shrunk by averaging; for sixel within the terminal's sixel limit and above the bottom row,
// so that the cursor the picture leaves below it scrolls nothing. Centred as nearly as whole
// cells allow: the picture starts at a cell's corner. Where the pixels are unknown, 1x at
// the top left.
ImagePlacement image_placement(const TerminalPixels& terminal, const TerminalReplies& replies,
                               GraphicsMode mode);

// The picture as one sixel image magnified `scale` times (1 or more), in the PC's colours.
std::string encode_sixel(const GraphicsSurface& graphics, int scale);

// Colour registers a shrunk sixel picture uses at the most; beyond the PC's 16, blends.
inline constexpr int kMaxSixelRegisters = 256;

// The picture shrunk by averaging to width x height (no larger than 640 x 480) as one sixel
// image. Its colours: the PC's 16 and, as far as `registers` colour registers go (up to
// kMaxSixelRegisters; fewer than 16 counts as 16), the commonest blends of them; any other
// blend takes the nearest of those. Empty for a size out of range.
std::string encode_sixel_shrunk(const GraphicsSurface& graphics, int width, int height,
                                int registers);

// The picture as kitty commands placing image 1 over `columns` x `rows` cells from the
// cursor, which stays where it is; the terminal scales it. Empty when compression fails.
std::string encode_kitty(const GraphicsSurface& graphics, int columns, int rows);
// The picture at the placement's size (magnified, or shrunk by averaging) as kitty commands
// placing image 1 at the cursor pixel for pixel; the cursor stays where it is.
std::string encode_kitty(const GraphicsSurface& graphics, const ImagePlacement& placement);
inline constexpr std::string_view kKittyDelete = "\x1b_Ga=d,d=I,i=1,q=2\x1b\\";

// What shows the picture at the placement: the cursor to its corner, then the image.
std::string image_commands(const GraphicsSurface& graphics, const ImagePlacement& placement,
                           GraphicsMode mode, const TerminalReplies& replies);

std::string base64_encode(std::string_view bytes);

}  // namespace platform::terminal
