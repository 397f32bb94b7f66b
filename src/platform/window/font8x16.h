// The 8 x 16 glyphs of the text screen, as the PC's VGA character set shows code page 437.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// Sixteen rows, top first, bit 7 the leftmost pixel. Every byte has a glyph; the few
// characters the source font lacks are blank.
const std::array<std::uint8_t, 16>& glyph8x16(unsigned char ch);

}  // namespace platform
