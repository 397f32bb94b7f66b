// How a terminal shows the PC's 16 colours, and what the environment, terminfo and the
// terminal's own answers say it can do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::terminal {

// 24-bit colour shows the PC's tones exactly; the 256-colour cube comes close (brown is
// brown); the 16 ANSI colours are whatever the terminal's palette makes of them (brown is
// often olive or yellow).
enum class ColorDepth : std::uint8_t { ansi16, xterm256, truecolor };

// The terminal's picture cells: two pixels a cell one above the other, or four in a 2 x 2
// square (twice the detail across, two colours a cell).
enum class CellGraphics : std::uint8_t { half_blocks, quadrants };

// What terminfo says about the terminal TERM names.
// Its colors number is not asked: "xterm" says 8 on terminals that have 256.
struct TerminfoColors {
    bool direct = false;  // the Tc or RGB flag: 24-bit colour
    bool operator==(const TerminfoColors&) const = default;
};
// The flags of a compiled terminfo entry (term(5)); none from anything that is not one.
TerminfoColors parse_terminfo(std::string_view compiled);
// The entry TERM names, looked up where ncurses looks ($TERMINFO, ~/.terminfo,
// $TERMINFO_DIRS, /etc/terminfo, /lib/terminfo, /usr/share/terminfo).
TerminfoColors terminfo_colors(const char* term);

// What the terminal answered to kColorQuery; all false when it said nothing.
struct ColorReplies {
    // It reported back the 24-bit colour set just before the question.
    bool direct = false;
    // It reported palette entries 15 and 255.
    bool palette_15 = false;
    bool palette_255 = false;
    bool operator==(const ColorReplies&) const = default;
};

// Sets a 24-bit background and asks for the current colours (DECRQSS), then asks for palette
// entries 15 and 255; the colours are reset afterwards.
inline constexpr std::string_view kColorQuery =
    "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m\x1b]4;15;?\x1b\\\x1b]4;255;?\x1b\\";

// The depth the environment gives: the Linux console and terminals that name themselves
// 16- or 8-colour get 16 colours; COLORTERM=truecolor or 24bit, or terminfo's Tc or RGB,
// give 24-bit; everything else the 256-colour cube, which xterm, VTE, kitty, tmux, Konsole,
// PuTTY and macOS Terminal all have whatever TERM says.
ColorDepth color_depth(const char* term, const char* colorterm, const TerminfoColors& terminfo);
// The terminal's answers overrule: a 24-bit colour reported back means 24-bit; otherwise,
// unless the environment said 24-bit, a palette entry 255 means 256 colours, and a palette
// with entry 15 but none 255 means 16.
ColorDepth color_depth(ColorDepth from_environment, const ColorReplies& replies);

// SGR parameters that select a PC colour (0-15), e.g. "33", "38;5;130" or "38;2;170;85;0"
// for brown.
std::string sgr_foreground(int color, ColorDepth depth);
std::string sgr_background(int color, ColorDepth depth);

// What the environment tells about the terminal.
struct Profile {
    ColorDepth colors = ColorDepth::xterm256;
    // The Linux console has no alternate screen, no bright backgrounds and no title.
    bool linux_console = false;
    // How long a lone Escape waits for the rest of a sequence.
    int escape_delay_ms = 50;
    // Ask the terminal about its graphics and colours. Never inside tmux, which would drop
    // or garble the images, nor on the Linux console.
    bool ask_terminal = false;
    CellGraphics cells = CellGraphics::half_blocks;
    bool operator==(const Profile&) const = default;
};

// From the values of TERM, COLORTERM, ESCDELAY, TMUX and TALVOREN_CELLS ("half" or
// "quadrant"); each may be null (unset).
Profile profile_from(const char* term, const char* colorterm, const char* escdelay,
                     const char* tmux = nullptr, const TerminfoColors& terminfo = {},
                     const char* cells = nullptr);
Profile profile_from_environment();

}  // namespace platform::terminal
