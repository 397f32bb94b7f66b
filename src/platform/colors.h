// The 16 standard colours, shared by the text screen and the graphics screen.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

struct Rgb {
    std::uint8_t r, g, b;
};

// Colour numbers 0 to 15: black, blue, green, cyan, red, magenta, brown, light grey,
// dark grey, light blue, light green, light cyan, light red, light magenta, yellow, white.
inline constexpr std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Text attribute: foreground in bits 0-3, background in bits 4-6, blink in bit 7.
inline constexpr std::uint8_t kBlink = 0x80;
inline constexpr std::uint8_t kDefaultAttribute = 0x07;

}  // namespace platform
