// The picture's place in windows of every size and the averaging shrink below 1x.
#include "platform/window/window_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/model/graphics_surface.h"
#include "platform/window/sdl_display.h"

namespace platform {
namespace {

using sdl::Placement;
using sdl::Rect;
using sdl::Size;

TEST(WindowPicture, LetterboxKeepsFourByThreeCentred) {
    const struct {
        int w, h;
        Rect r;
    } rows[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {800, 1000, {0, 200, 800, 600}},
        {641, 480, {0, 0, 640, 480}},
        {643, 480, {1, 0, 640, 480}},
        {3, 3, {0, 0, 3, 2}},
        {0, 480, {}},
        {640, -1, {}},
        {2000000000, 3, {999999998, 0, 4, 3}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(sdl::letterbox(row.w, row.h), row.r) << row.w << " x " << row.h;
    }
}

TEST(WindowPicture, WholeNumberScalesWhereTheWindowAllowsAveragingBelowOne) {
    const struct {
        int w, h;
        Placement p;
    } rows[] = {
        {640, 480, {{0, 0, 640, 480}, 1}},
        {700, 480, {{30, 0, 640, 480}, 1}},
        {1279, 959, {{319, 239, 640, 480}, 1}},
        {1280, 960, {{0, 0, 1280, 960}, 2}},
        {1920, 1080, {{320, 60, 1280, 960}, 2}},
        {2560, 1440, {{320, 0, 1920, 1440}, 3}},
        // Smaller than the picture in either direction: the largest 4:3 area, averaged.
        {700, 400, {{83, 0, 533, 400}, 0}},
        {639, 480, {{0, 0, 639, 479}, 0}},
        {320, 240, {{0, 0, 320, 240}, 0}},
        {0, 0, {{}, 0}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(sdl::place_picture(row.w, row.h), row.p) << row.w << " x " << row.h;
    }
}

TEST(WindowPicture, WindowStartsDoubleWhereTheDesktopHasRoom) {
    EXPECT_EQ(sdl::initial_scale(1600, 1200), 2);
    EXPECT_EQ(sdl::initial_scale(1280, 960), 2);
    EXPECT_EQ(sdl::initial_scale(1920, 1040), 2);
    EXPECT_EQ(sdl::initial_scale(1366, 728), 1);
    EXPECT_EQ(sdl::initial_scale(1279, 2000), 1);
    EXPECT_EQ(sdl::initial_scale(0, 0), 1);
}

TEST(WindowPicture, MinimumIsThePictureUnlessTheDesktopIsSmaller) {
    EXPECT_EQ(sdl::minimum_window(1920, 1040), (Size{640, 480}));
    EXPECT_EQ(sdl::minimum_window(640, 480), (Size{640, 480}));
    EXPECT_EQ(sdl::minimum_window(800, 440), (Size{586, 440}));
    EXPECT_EQ(sdl::minimum_window(600, 800), (Size{600, 450}));
    EXPECT_EQ(sdl::minimum_window(0, 0), (Size{640, 480}));  // unknown
}

// ---- The averaging shrink ----

std::vector<std::uint32_t> shrink(const std::vector<std::uint32_t>& source, int sw, int sh, int tw,
                                  int th) {
    std::vector<std::uint32_t> target(static_cast<std::size_t>(tw * th));
    sdl::area_average(source, sw, sh, target, tw, th);
    return target;
}

TEST(AreaAverage, EveryTargetPixelIsTheMeanOfWhatItCovers) {
    // 3 x 1 to 2 x 1: each target pixel covers one and a half source pixels.
    const std::vector<std::uint32_t> row = {0xFF000000u, 0xFF909090u, 0xFFFFFFFFu};
    // (0x00 + 0x90 / 2) / 1.5 and (0x90 / 2 + 0xFF) / 1.5
    EXPECT_EQ(shrink(row, 3, 1, 2, 1), (std::vector<std::uint32_t>{0xFF303030u, 0xFFDADADAu}));
    // 2 x 2 to 1 x 1: channels averaged separately.
    const std::vector<std::uint32_t> square = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF000000u};
    EXPECT_EQ(shrink(square, 2, 2, 1, 1), (std::vector<std::uint32_t>{0xFF404040u}));
    // The same size is a copy.
    EXPECT_EQ(shrink(square, 2, 2, 2, 2), square);
}

TEST(AreaAverage, UniformPictureStaysExactAndBadSizesWriteNothing) {
    const std::vector<std::uint32_t> brown(640 * 480, sdl::argb(6));
    for (const std::uint32_t pixel : shrink(brown, 640, 480, 533, 400)) {
        ASSERT_EQ(pixel, sdl::argb(6));
    }
    std::vector<std::uint32_t> target(4, 7u);
    sdl::area_average(brown, 640, 480, target, 4, 0);
    sdl::area_average(brown, 2, 2, target, 3, 1);  // larger than the source
    sdl::area_average(std::span<const std::uint32_t>(brown.data(), 3), 2, 2, target, 1, 1);
    EXPECT_EQ(target, std::vector<std::uint32_t>(4, 7u));
}

// The panel's distance, light green on dark grey, with one of its ink pixels taken away
// (none for -1), shrunk as into a 700 x 400 window.
constexpr int kTextX = 500, kTextY = 464;
constexpr const char* kNumber = "5375";

std::vector<std::uint32_t> shrunk_number(int removed_pixel, bool nearest) {
    GraphicsSurface graphics;
    graphics.set_background(8);
    graphics.set_color(10);
    graphics.out_text(kTextX, kTextY, kNumber);
    std::vector<std::uint32_t> picture(sdl::kGraphicsPicturePixels);
    sdl::render_graphics(graphics, std::span<std::uint32_t, sdl::kGraphicsPicturePixels>(picture));
    if (removed_pixel >= 0) {
        picture[static_cast<std::size_t>(removed_pixel)] = sdl::argb(8);
    }
    if (!nearest) {
        return shrink(picture, 640, 480, 533, 400);
    }
    // What a renderer's nearest-neighbour scaling shows: every sixth row and column dropped.
    std::vector<std::uint32_t> out(533 * 400);
    for (int ty = 0; ty < 400; ++ty) {
        for (int tx = 0; tx < 533; ++tx) {
            out[static_cast<std::size_t>(ty * 533 + tx)] =
                picture[static_cast<std::size_t>(ty * 480 / 400 * 640 + tx * 640 / 533)];
        }
    }
    return out;
}

// How many ink pixels of the number could be missing without the shrunk picture showing it:
// one such pixel is how "5375 Miles" came to read "6376 Miles".
int unseen_ink(bool nearest) {
    GraphicsSurface graphics;
    graphics.set_color(10);
    graphics.out_text(kTextX, kTextY, kNumber);
    const std::vector<std::uint32_t> whole = shrunk_number(-1, nearest);
    int unseen = 0, ink = 0;
    for (int y = kTextY; y < kTextY + 8; ++y) {
        for (int x = kTextX; x < kTextX + graphics.text_width(kNumber); ++x) {
            if (graphics.get_pixel(x, y) == 10) {
                ++ink;
                unseen += shrunk_number(y * 640 + x, nearest) == whole;
            }
        }
    }
    EXPECT_GT(ink, 40);
    return unseen;
}

TEST(AreaAverage, EveryInkPixelOfAShrunkNumberShows) {
    EXPECT_EQ(unseen_ink(false), 0);
    // Dropping rows and columns loses strokes: this is what the averaging prevents.
    EXPECT_GT(unseen_ink(true), 0);
}

// In full screen and in windows larger than the picture, the status line takes a bar of
// its own; the numbers follow from place_picture's placements.
TEST(WindowPicture, StatusLineTakesTheBarBelowElseAboveElseRightOfThePicture) {
    const struct {
        int w, h;
        sdl::StatusStrip strip;
    } rows[] = {
        // Full screen at 2x: 1280 x 960 from (160, 120); bars of 120 lines, text at 2x too.
        {1600, 1200, {160, 1080 + 44, 2, 80}},
        {1920, 1080, {320, 1020 + 14, 2, 80}},
        // 1x in a larger window: bars of 60 lines.
        {800, 600, {80, 540 + 22, 1, 80}},
        // Bars of 20 lines hold the text at 1x, of 15 nothing.
        {640, 520, {0, 500 + 2, 1, 80}},
        {640, 510, {}},
        // 3x fills the height: the bars to the side, 320 pixels wide.
        {2560, 1440, {2240, 1424, 1, 40}},
        // No bars, or bars too narrow for kStatusMinimum characters.
        {1280, 960, {}},
        {700, 400, {}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(sdl::status_strip(row.w, row.h, sdl::place_picture(row.w, row.h)), row.strip)
            << row.w << " x " << row.h;
    }
}

}  // namespace
}  // namespace platform
