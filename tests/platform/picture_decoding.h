// Reading back what the terminal display sends: zlib, base64, the PNG files sixel2png
// writes, and sixel pictures through sixel2png.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::terminal {

std::string inflate_all(std::string_view packed);
std::string base64_decode(std::string_view text);

struct RgbImage {
    int width = 0;
    int height = 0;
    std::string rgb;  // 3 bytes a pixel, row by row
};

// An 8-bit RGB PNG, as sixel2png writes them; nullopt for anything else.
std::optional<RgbImage> read_rgb_png(const std::string& path);

bool on_path(const char* program);

// The sixel picture as sixel2png (libsixel-bin) decodes it, through files in `dir`; nullopt
// where it fails.
std::optional<RgbImage> decode_sixel(const std::string& sixel, const std::filesystem::path& dir);

}  // namespace platform::terminal
