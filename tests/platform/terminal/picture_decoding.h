// Reading back what the terminal display sends: zlib, base64, the PNG files sixel2png
// writes, and sixel pictures through sixel2png.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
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

// A test (Base: ::testing::Test or a TestWithParam) of sixel pictures read back through
// sixel2png in a folder of its own; skipped where sixel2png is not installed.
template <typename Base>
class WithSixelDecoder : public Base {
  protected:
    void SetUp() override {
        if (!on_path("sixel2png")) {
            GTEST_SKIP() << "sixel2png (libsixel-bin) is not installed";
        }
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::optional<RgbImage> decode(const std::string& sixel) { return decode_sixel(sixel, dir_); }

    std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                                 ("talvoren-sixel-" + std::to_string(std::random_device{}()));
};

}  // namespace platform::terminal
