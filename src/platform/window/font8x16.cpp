#include "platform/window/font8x16.h"

namespace platform {
namespace {

using Glyph = std::array<std::uint8_t, 16>;

constexpr auto kGlyphs = std::to_array<Glyph>({
#include "font8x16.inc"
});
static_assert(kGlyphs.size() == 256, "font8x16.inc must hold all 256 code page 437 bytes");

}  // namespace

const Glyph& glyph8x16(unsigned char ch) {
    return kGlyphs[ch];
}

}  // namespace platform
