#include "platform/terminal/terminal_colors.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/colors.h"

namespace platform::terminal {
namespace {

// PC colour order is blue-green-red from bit 0, ANSI order red-green-blue.
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
// Nearest entries of the xterm 256-colour palette to the 16 PC colours (true VGA tones,
// brown instead of olive).
constexpr std::array<int, 16> kXterm256 = {16,  19, 34, 37, 124, 127, 130, 248,
                                           240, 63, 83, 87, 203, 207, 227, 231};

constexpr int kDefaultEscapeDelayMs = 50;
// Below this an F key whose bytes arrive apart (over SSH) splits into a lone Escape, which
// quits the menu.
constexpr int kMinEscapeDelayMs = 10;
constexpr int kMaxEscapeDelayMs = 30000;

// Terminals that show only the 16 ANSI colours, whatever their palette.
constexpr std::array<std::string_view, 9> kSixteenColorTerms = {
    "dumb", "ansi", "vt52", "vt100", "vt102", "vt220", "vt320", "cons25", "eterm-color"};

void append_number(std::string& out, int value) {
    std::array<char, 16> digits{};
    const int n = std::snprintf(digits.data(), digits.size(), "%d", value);
    out.append(digits.data(), static_cast<std::size_t>(n));
}

std::string sgr_color(int color, ColorDepth depth, bool background) {
    color &= 15;
    std::string out;
    switch (depth) {
        case ColorDepth::truecolor: {
            const Rgb& rgb = kPalette[static_cast<std::size_t>(color)];
            out = background ? "48;2;" : "38;2;";
            append_number(out, rgb.r);
            out += ';';
            append_number(out, rgb.g);
            out += ';';
            append_number(out, rgb.b);
            break;
        }
        case ColorDepth::xterm256:
            out = background ? "48;5;" : "38;5;";
            append_number(out, kXterm256[static_cast<std::size_t>(color)]);
            break;
        case ColorDepth::ansi16: {
            // Bright colours as aixterm 90-97 / 100-107.
            const int base = (background ? 40 : 30) + (color < 8 ? 0 : 60);
            append_number(out, base + kPcToAnsi[static_cast<std::size_t>(color & 7)]);
            break;
        }
    }
    return out;
}

bool is_linux_console(std::string_view term) {
    return term == "linux" || term.starts_with("linux-");
}

}  // namespace

ColorDepth color_depth(const char* term, const char* colorterm, const TerminfoColors& terminfo) {
    const std::string_view name = term != nullptr ? term : "";
    // The console's 256 colours are a rough approximation; its 16 colours are exact.
    if (is_linux_console(name)) {
        return ColorDepth::ansi16;
    }
    const std::string_view depth = colorterm != nullptr ? colorterm : "";
    if (depth == "truecolor" || depth == "24bit" || terminfo.direct) {
        return ColorDepth::truecolor;
    }
    if (name.ends_with("-16color") || name.ends_with("-8color") ||
        std::find(kSixteenColorTerms.begin(), kSixteenColorTerms.end(), name) !=
            kSixteenColorTerms.end()) {
        return ColorDepth::ansi16;
    }
    return ColorDepth::xterm256;
}

ColorDepth color_depth(ColorDepth from_environment, const ColorReplies& replies) {
    if (replies.direct) {
        return ColorDepth::truecolor;
    }
    if (from_environment == ColorDepth::truecolor) {
        return from_environment;
    }
    if (replies.palette_255) {
        return ColorDepth::xterm256;
    }
    return replies.palette_15 ? ColorDepth::ansi16 : from_environment;
}

std::string sgr_foreground(int color, ColorDepth depth) {
    return sgr_color(color, depth, false);
}

std::string sgr_background(int color, ColorDepth depth) {
    return sgr_color(color, depth, true);
}

Profile profile_from(const char* term, const char* colorterm, const char* escdelay,
                     const char* tmux, const TerminfoColors& terminfo, const char* cells) {
    Profile profile;
    const std::string_view name = term != nullptr ? term : "";
    profile.linux_console = is_linux_console(name);
    profile.colors = color_depth(term, colorterm, terminfo);
    profile.ask_terminal = !profile.linux_console && (tmux == nullptr || *tmux == '\0');
    // The console's fonts have the half blocks but not the quadrants.
    profile.cells = profile.linux_console ? CellGraphics::half_blocks : CellGraphics::quadrants;
    const std::string_view chosen = cells != nullptr ? cells : "";
    if (chosen == "half") {
        profile.cells = CellGraphics::half_blocks;
    } else if (chosen == "quadrant") {
        profile.cells = CellGraphics::quadrants;
    }
    profile.escape_delay_ms = kDefaultEscapeDelayMs;
    if (escdelay != nullptr && *escdelay != '\0') {
        int value = 0;
        bool digits_only = true;
        for (const char* p = escdelay; *p != '\0'; ++p) {
            if (*p < '0' || *p > '9') {
                digits_only = false;
                break;
            }
            value = std::min(value * 10 + (*p - '0'), kMaxEscapeDelayMs);
        }
        if (digits_only) {
            profile.escape_delay_ms = std::max(value, kMinEscapeDelayMs);
        }
    }
    return profile;
}

Profile profile_from_environment() {
    const char* term = std::getenv("TERM");
    return profile_from(term, std::getenv("COLORTERM"), std::getenv("ESCDELAY"),
                        std::getenv("TMUX"), terminfo_colors(term), std::getenv("TALVOREN_CELLS"));
}

}  // namespace platform::terminal
