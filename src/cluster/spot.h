// A DX cluster's spot line ("DX de DJ5LA:     24891.0  VP2VI        QSX ... 1442Z JO44") as a
// plain record; every other line a node sends (WWV, WCY, announcements, talk, prompts) is
// none.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace cluster {

inline constexpr int kCallBytes = 16;      // 15 characters and a NUL
inline constexpr int kCommentBytes = 128;  // a comment of a wide terminal, cut to this
inline constexpr int kGridBytes = 7;       // a four- or six-character locator and a NUL

struct Spot {
    std::array<char, kCallBytes> spotter;  // "W3LPL-#", upper case, without the colon
    double frequency_khz;
    std::array<char, kCallBytes> dx_call;       // upper case
    std::array<char, kCommentBytes> comment;    // without the grid of set/dxgrid
    std::array<char, 6> time;                   // "1442Z"
    std::array<char, kGridBytes> dx_grid;       // empty when the node sends none
    std::array<char, kGridBytes> spotter_grid;  // empty when the node sends none
};

// Reads the line by its words, not its columns: "DX de", the spotter (ending in ':', also
// glued to the frequency or cut by a node's short field), the frequency in kHz, the DX call,
// the comment and the time HHMMZ, then at most two words more. A locator right before the
// time, one blank from it, is the DX station's grid (set/dxgrid); a locator as the only word
// after the time is the spotter's. Control characters count as blanks (nodes end lines with
// BEL). Nothing for any other line, and for a spot whose calls do not fit a record.
std::optional<Spot> parse_spot(std::string_view line);

}  // namespace cluster
