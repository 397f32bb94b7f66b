// PNG files of indexed-colour pictures: frames of the graphics screen and test output.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/colors.h"
#include "platform/model/graphics_surface.h"

namespace platform {

// Writes a width x height picture of one palette index per pixel, row by row, as an 8-bit
// indexed-colour PNG. The palette holds 1 to 256 colours and every index must be below its
// size. False when the picture is not valid or the file cannot be written.
bool write_indexed_png(const std::string& path, int width, int height,
                       std::span<const std::uint8_t> pixels, std::span<const Rgb> palette);

// The graphics screen as the display shows it (background applied), as a PNG file.
// False when the file cannot be written.
bool write_png(const GraphicsSurface& surface, const std::string& path);

}  // namespace platform
