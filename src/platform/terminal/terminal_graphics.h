// Real pictures in terminals that can show them: finding out what the terminal supports
// from its answers to one query (the pictures themselves: terminal_image.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_colors.h"

namespace platform::terminal {

enum class GraphicsMode : std::uint8_t { half_blocks, sixel, kitty };

// Asks for kitty graphics, the sixel size limit and colour registers, the cell and text area
// sizes in pixels, and ends with the primary device attributes, which every terminal answers.
inline constexpr std::string_view kGraphicsQuery =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[?2;4;0S\x1b[?1;1;0S\x1b[16t\x1b[14t\x1b[c";
inline constexpr int kGraphicsQueryTimeoutMs = 500;

// What the terminal said about itself; sizes are 0 where it did not say.
struct TerminalReplies {
    bool attributes_seen = false;  // the primary device attributes arrived
    bool sixel = false;            // they list sixel graphics (4)
    bool kitty = false;            // the kitty graphics query was answered OK
    int sixel_max_width = 0;
    int sixel_max_height = 0;
    int sixel_registers = 0;  // colour registers for a sixel picture
    int cell_width = 0;
    int cell_height = 0;
    int text_area_width = 0;
    int text_area_height = 0;
    ColorReplies colors;  // the answers to kColorQuery
    bool operator==(const TerminalReplies&) const = default;
};

// Reads the replies to kColorQuery and kGraphicsQuery out of what the terminal sent (keys may be
// mixed in). Only what precedes the end of the device attributes counts.
TerminalReplies parse_replies(std::string_view bytes);

// Kitty where it answered, else sixel where listed and the picture fits the sixel limit,
// else half blocks; half blocks too when the device attributes never came.
GraphicsMode choose_graphics(const TerminalReplies& replies);

// The terminal's size in cells and, where known, in pixels.
struct TerminalPixels {
    int columns = 0;
    int rows = 0;
    int width = 0;
    int height = 0;
};

// The pixel size of the terminal: from the window size the kernel knows, else the reported
// cell size times the cells, else the reported text area; 0 where unknown.
TerminalPixels terminal_pixels(int columns, int rows, int ioctl_width, int ioctl_height,
                               const TerminalReplies& replies);

// The largest whole magnification of the picture that fits above the bottom row and within
// the sixel limit; 1 when the pixel size is unknown; 0 when even 1 does not fit (then the
// picture is shrunk by averaging: image_placement).
int sixel_scale(const TerminalPixels& terminal, const TerminalReplies& replies);

}  // namespace platform::terminal
