#include "platform/terminal/terminal_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/colors.h"
#include "platform/model/picture_scale.h"
#include "platform/terminal/picture_decoding.h"
#include "platform/terminal/pseudo_terminal.h"
#include "platform/terminal/terminal_display.h"

namespace platform::terminal {
namespace {

// xterm 379 with -ti vt340: 1024 colour registers, pictures up to 1000 x 1000.
constexpr std::string_view kXtermVt340 = "\x1b[?1;0;1024S\x1b[?2;0;1000;1000S\x1b[?63;1;2;4c";

TEST(TerminalImagePlacement, TheWindowsRuleInTheTerminalsPixels) {
    struct Row {
        const char* what;
        GraphicsMode mode;
        TerminalPixels pixels;
        std::string_view replies;
        ImagePlacement expected;
    };
    const Row rows[] = {
        // xterm's default 6 x 13 font: 600 x 377 above the bottom row holds no 640 x 480;
        // the largest 4:3 size, 502 x 377, by averaging, from column 9 (48 pixels in).
        {"100 x 30, default font",
         GraphicsMode::sixel,
         {100, 30, 600, 390},
         kXtermVt340,
         {9, 1, 502, 377, 0}},
        {"80 x 24, default font",
         GraphicsMode::sixel,
         {80, 24, 480, 312},
         kXtermVt340,
         {7, 1, 398, 299, 0}},
        // 13 x 27 cells: 1x, in the middle of the 1040 x 621 pixels above the bottom row.
        {"80 x 24, large font",
         GraphicsMode::sixel,
         {80, 24, 1040, 648},
         kXtermVt340,
         {16, 3, 640, 480, 1}},
        // Twice where the terminal takes pictures that large, once within its 1000 x 1000.
        {"2x",
         GraphicsMode::sixel,
         {214, 76, 1284, 988},
         "\x1b[?2;0;2000;2000S\x1b[?63;4c",
         {1, 1, 1280, 960, 2}},
        {"limited", GraphicsMode::sixel, {214, 76, 1284, 988}, kXtermVt340, {54, 20, 640, 480, 1}},
        // A sixel limit below 640 x 480 shrinks it too.
        {"small limit",
         GraphicsMode::sixel,
         {0, 0, 0, 0},
         "\x1b[?2;0;320;200S\x1b[?63;4c",
         {1, 1, 266, 200, 0}},
        // Pixels unknown: as it is, from the top left.
        {"unknown", GraphicsMode::sixel, {80, 25, 0, 0}, kXtermVt340, {1, 1, 640, 480, 1}},
        // kitty keeps its cursor: the bottom row may hold the picture too.
        {"kitty 1x",
         GraphicsMode::kitty,
         {80, 24, 1040, 648},
         "\x1b_Gi=31;OK\x1b\\\x1b[?62;c",
         {16, 4, 640, 480, 1}},
        {"kitty 2x", GraphicsMode::kitty, {100, 50, 1600, 1200}, "", {11, 6, 1280, 960, 2}},
        {"kitty shrunk", GraphicsMode::kitty, {80, 24, 640, 384}, "", {9, 1, 512, 384, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ImagePlacement placed =
            image_placement(row.pixels, parse_replies(row.replies), row.mode);
        EXPECT_EQ(placed, row.expected);
        if (row.pixels.width > 0) {
            const int cell_width = row.pixels.width / row.pixels.columns;
            const int cell_height = row.pixels.height / row.pixels.rows;
            EXPECT_LE((placed.column - 1) * cell_width + placed.width, row.pixels.width);
            EXPECT_LE((placed.row - 1) * cell_height + placed.height,
                      row.pixels.height - (row.mode == GraphicsMode::sixel ? cell_height : 0));
        }
    }
}

TEST(TerminalImagePlacement, ReadsTheSixelColourRegisters) {
    const TerminalReplies replies = parse_replies(kXtermVt340);
    EXPECT_EQ(replies.sixel_registers, 1024);
    EXPECT_EQ(replies.sixel_max_width, 1000);
    // A failed query (status 3) says nothing.
    EXPECT_EQ(parse_replies("\x1b[?1;3;0S\x1b[?63;4c").sixel_registers, 0);
}

// Black, with a white line one pixel thin across at y = 100 and a yellow one down at x = 301.
GraphicsSurface thin_lines() {
    GraphicsSurface graphics;
    graphics.set_color(15);
    graphics.line(0, 100, 639, 100);
    graphics.set_color(14);
    graphics.line(301, 0, 301, 479);
    return graphics;
}

// The picture's shown colours as opaque ARGB, shrunk as the window shrinks it.
std::vector<std::uint32_t> window_shrink(const GraphicsSurface& graphics, int width, int height) {
    std::vector<std::uint32_t> shown;
    for (int y = 0; y < kGraphicsHeight; ++y) {
        for (int x = 0; x < kGraphicsWidth; ++x) {
            const Rgb c = kPalette[static_cast<std::size_t>(graphics.shown_color(x, y))];
            shown.push_back(0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 |
                            static_cast<std::uint32_t>(c.g) << 8 | c.b);
        }
    }
    std::vector<std::uint32_t> shrunk(static_cast<std::size_t>(width) * height);
    area_average(shown, kGraphicsWidth, kGraphicsHeight, shrunk, width, height);
    return shrunk;
}

int channel(std::uint32_t pixel, int shift) {
    return static_cast<int>(pixel >> shift & 0xFF);
}

using SixelShrunk = WithSixelDecoder<::testing::Test>;

TEST_F(SixelShrunk, ThinLinesShowAsTheAverageOfThePixelsTheyCover) {
    const GraphicsSurface graphics = thin_lines();
    // Half size: target row 50 covers picture rows 100 and 101, half white; column 150
    // covers x = 300 and 301, half yellow.
    const std::vector<std::uint32_t> want = window_shrink(graphics, 320, 240);
    const std::string sixel = encode_sixel_shrunk(graphics, 320, 240, 256);
    EXPECT_TRUE(sixel.starts_with("\x1bP0;1;0q\"1;1;320;240#0;2;0;0;0#1;2;0;0;67"));
    const std::optional<RgbImage> image = decode(sixel);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, 320);
    ASSERT_EQ(image->height, 240);
    int differences = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            const int got = static_cast<unsigned char>(image->rgb[3 * i + c]);
            // Sixel registers hold percents: within 2 of the 8-bit value.
            differences += std::abs(got - channel(want[i], 16 - 8 * c)) > 2;
        }
    }
    EXPECT_EQ(differences, 0);
    // The lines' rows and columns are the half tones, not dropped and not whole.
    EXPECT_EQ(channel(want[50 * 320 + 10], 16), 128);
    EXPECT_EQ(channel(want[10 * 320 + 150], 8), 128);
    EXPECT_EQ(want[49 * 320 + 10], 0xFF000000u);
}

TEST_F(SixelShrunk, SixteenRegistersTakeTheNearestOfThePcsColours) {
    const GraphicsSurface graphics = thin_lines();
    const std::string sixel = encode_sixel_shrunk(graphics, 320, 240, 16);
    // The PC's 16 registers, no more; the half white is nearest light grey.
    EXPECT_EQ(sixel.find("#16;2;"), std::string::npos);
    const std::optional<RgbImage> image = decode(sixel);
    ASSERT_TRUE(image.has_value());
    const auto at = [&](int x, int y, int c) {
        return static_cast<unsigned char>(
            image->rgb[(static_cast<std::size_t>(y) * 320 + x) * 3 + c]);
    };
    EXPECT_NEAR(at(10, 50, 0), 170, 1);
    EXPECT_NEAR(at(10, 50, 2), 170, 1);
    EXPECT_EQ(at(10, 49, 0), 0);
    EXPECT_TRUE(encode_sixel_shrunk(graphics, 641, 240, 16).empty());
    EXPECT_TRUE(encode_sixel_shrunk(graphics, 0, 240, 16).empty());
}

// The pixels kitty commands carry, 3 bytes each.
std::string kitty_pixels(const std::string& commands) {
    std::string payload;
    for (std::size_t at = 0; at < commands.size();) {
        const std::size_t semicolon = commands.find(';', at);
        const std::size_t end = commands.find("\x1b\\", at);
        if (semicolon == std::string::npos || end == std::string::npos) {
            return {};
        }
        payload.append(commands, semicolon + 1, end - semicolon - 1);
        at = end + 2;
    }
    return inflate_all(base64_decode(payload));
}

TEST(KittyScaled, PixelForPixelAtTheTerminalsSize) {
    const GraphicsSurface graphics = thin_lines();
    const std::string twice = encode_kitty(graphics, ImagePlacement{1, 1, 1280, 960, 2});
    EXPECT_TRUE(twice.starts_with("\x1b_Ga=T,f=24,s=1280,v=960,o=z,i=1,q=2,C=1,m="));
    EXPECT_EQ(twice.find(",c="), std::string::npos);
    const std::string rgb = kitty_pixels(twice);
    ASSERT_EQ(rgb.size(), 1280u * 960u * 3u);
    for (const auto& [x, y] : {std::pair{0, 200}, std::pair{0, 201}, std::pair{602, 5},
                               std::pair{603, 5}, std::pair{604, 5}, std::pair{10, 199}}) {
        const Rgb want = kPalette[static_cast<std::size_t>(graphics.shown_color(x / 2, y / 2))];
        const std::size_t at = (static_cast<std::size_t>(y) * 1280 + x) * 3;
        EXPECT_EQ(static_cast<unsigned char>(rgb[at]), want.r) << x << "," << y;
        EXPECT_EQ(static_cast<unsigned char>(rgb[at + 2]), want.b) << x << "," << y;
    }
    // Below 1x, the window's averages.
    const std::string shrunk =
        kitty_pixels(encode_kitty(graphics, ImagePlacement{1, 1, 320, 240, 0}));
    const std::vector<std::uint32_t> want = window_shrink(graphics, 320, 240);
    ASSERT_EQ(shrunk.size(), want.size() * 3);
    for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(static_cast<unsigned char>(shrunk[3 * i]), channel(want[i], 16)) << i;
        ASSERT_EQ(static_cast<unsigned char>(shrunk[3 * i + 2]), channel(want[i], 0)) << i;
    }
}

// ---- On a pseudo-terminal that knows its pixels ----

constexpr Profile kAsking{ColorDepth::ansi16, false, 50, true};

TEST(TerminalImageOnPty, SixelAndKittyPicturesFitTheWindow) {
    struct Row {
        const char* what;
        int columns, rows, width, height;
        std::string reply;
        std::string picture;
    };
    const Row rows[] = {
        // A 100 x 30 xterm with its default font: shrunk, centred, once block cells.
        {"sixel shrunk", 100, 30, 600, 390, std::string(kXtermVt340),
         "\x1b[1;9H\x1bP0;1;0q\"1;1;502;377"},
        // A large font at 80 x 24: 1x in the middle, not in the corner.
        {"sixel 1x", 80, 24, 1040, 648, std::string(kXtermVt340),
         "\x1b[3;16H\x1bP0;1;0q\"1;1;640;480"},
        {"kitty", 80, 24, 1040, 648, "\x1b_Gi=31;OK\x1b\\\x1b[?62;c",
         "\x1b[4;16H\x1b_Ga=T,f=24,s=640,v=480,o=z,i=1,q=2,C=1,m="},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PseudoTerminal pty(row.columns, row.rows);
        ASSERT_TRUE(pty.ok());
        pty.resize(row.columns, row.rows, row.width, row.height);
        auto answered = answer_query(pty, row.reply);
        TerminalDisplay display(pty.slave(), pty.slave(), kAsking);
        answered.get();
        TextConsole text;
        const GraphicsSurface graphics = thin_lines();
        display.present(ScreenMode::graphics, text, graphics);
        EXPECT_NE(pty.wait_for(row.picture), std::string::npos);
        display.release();
    }
}

}  // namespace
}  // namespace platform::terminal
