#include <array>
#include <cstdint>

#include "platform/model/graphics_surface.h"

namespace platform {
namespace {

using Glyph = std::array<std::uint8_t, 8>;

constexpr unsigned char kFirst = 32;
constexpr unsigned char kLast = 126;

constexpr auto kGlyphs = std::to_array<Glyph>({
#include "font8x8.inc"
});
static_assert(kGlyphs.size() == kLast - kFirst + 1, "font8x8.inc must hold characters 32 to 126");

constexpr Glyph kBlank{};

}  // namespace

const Glyph& glyph8x8(unsigned char ch) {
    return ch >= kFirst && ch <= kLast ? kGlyphs[ch - kFirst] : kBlank;
}

}  // namespace platform
