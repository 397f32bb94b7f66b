#include "platform/terminal/terminal_graphics.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/colors.h"
#include "platform/terminal/picture_decoding.h"
#include "platform/terminal/terminal_display.h"

namespace platform::terminal {
namespace {

// ---- Detection ----

constexpr std::string_view kVt340 = "\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9;15;22c";
constexpr std::string_view kKitty = "\x1b_Gi=31;OK\x1b\\\x1b[?62;c";
constexpr std::string_view kXterm = "\x1b[?2;3S\x1b[?64;1;2;6;9;15;18;21;22c";
constexpr std::string_view kTmux = "\x1b[?1;2c";

struct DetectionRow {
    const char* name;
    std::string_view replies;
    GraphicsMode mode;
};

const DetectionRow kDetectionRows[] = {
    {"xterm -ti vt340", kVt340, GraphicsMode::sixel},
    {"kitty", kKitty, GraphicsMode::kitty},
    {"plain xterm", kXterm, GraphicsMode::half_blocks},
    {"tmux", kTmux, GraphicsMode::half_blocks},
    {"no reply", "", GraphicsMode::half_blocks},
    // kitty's answer without the attributes that end the replies: too late, not trusted.
    {"kitty cut short", "\x1b_Gi=31;OK\x1b\\", GraphicsMode::half_blocks},
    {"kitty refusing", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;c", GraphicsMode::half_blocks},
    // A sixel limit below the picture's size leaves half blocks.
    {"small sixel limit", "\x1b[?2;0;320;200S\x1b[?63;1;4c", GraphicsMode::half_blocks},
    // The class number 4 is no sixel feature.
    {"class 4", "\x1b[?4;1c", GraphicsMode::half_blocks},
    // What comes after the attributes is no reply to our query.
    {"kitty after the sentinel", "\x1b[?62;c\x1b_Gi=31;OK\x1b\\", GraphicsMode::half_blocks},
    {"keys mixed in", "x\x1b[A\x1b[?2;0;1000;1000Sq\x1b[?63;1;2;4c", GraphicsMode::sixel},
    {"garbage", "\x1b[\x1b_\x1b[?;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;99999999999999c",
     GraphicsMode::half_blocks},
};

TEST(TerminalGraphicsDetection, ChoosesFromCannedReplies) {
    for (const DetectionRow& row : kDetectionRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(choose_graphics(parse_replies(row.replies)), row.mode);
    }
}

TEST(TerminalGraphicsDetection, ReadsSizesFromTheReplies) {
    const TerminalReplies replies =
        parse_replies("\x1b[6;17;9t\x1b[4;408;720t\x1b[?2;0;1000;800S\x1b[?63;4c");
    EXPECT_TRUE(replies.attributes_seen);
    EXPECT_TRUE(replies.sixel);
    EXPECT_EQ(replies.cell_width, 9);
    EXPECT_EQ(replies.cell_height, 17);
    EXPECT_EQ(replies.text_area_width, 720);
    EXPECT_EQ(replies.text_area_height, 408);
    EXPECT_EQ(replies.sixel_max_width, 1000);
    EXPECT_EQ(replies.sixel_max_height, 800);
}

TEST(TerminalGraphicsDetection, NeverAsksInsideTmuxOrOnTheLinuxConsole) {
    struct Row {
        const char* term;
        const char* tmux;
        bool ask;
    };
    const Row rows[] = {
        {"xterm", nullptr, true},
        {"xterm-kitty", "", true},
        {"screen-256color", "/tmp/tmux-1000/default,1234,0", false},
        {"xterm-256color", "/tmp/tmux-1000/default,1234,0", false},
        {"linux", nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.term);
        EXPECT_EQ(profile_from(row.term, nullptr, nullptr, row.tmux).ask_terminal, row.ask);
    }
}

TEST(TerminalGraphicsDetection, SixelScaleFitsTheTerminalAndTheLimit) {
    struct Row {
        TerminalPixels pixels;
        std::string_view replies;
        int scale;
    };
    const Row rows[] = {
        // Pixel size unknown: as it is.
        {{80, 25, 0, 0}, kVt340, 1},
        // 1600 x 1250 with rows of 50 pixels: 1200 above the last row, twice fits.
        {{80, 25, 1600, 1250}, "\x1b[?63;4c", 2},
        // The XTSMGRAPHICS limit of 1000 x 1000 keeps it at 1.
        {{80, 25, 1600, 1250}, kVt340, 1},
        // 6 x 13 cells: 480 x 325 is too small even for 1.
        {{80, 25, 480, 325}, kVt340, 0},
        // The picture would reach into the last row.
        {{80, 25, 640, 490}, kVt340, 0},
        {{80, 25, 640, 500}, kVt340, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pixels.width);
        EXPECT_EQ(sixel_scale(row.pixels, parse_replies(row.replies)), row.scale);
    }
    // The cell size reported stands in for a kernel that does not know the pixels.
    const TerminalPixels from_cells =
        terminal_pixels(100, 40, 0, 0, parse_replies("\x1b[6;20;10t\x1b[?63;4c"));
    EXPECT_EQ(from_cells.width, 1000);
    EXPECT_EQ(from_cells.height, 800);
    EXPECT_EQ(terminal_pixels(100, 40, 1234, 567, {}).width, 1234);
}

// ---- Decoding what was sent ----

// Every colour on a busy picture: stripes, thin lines, text, a non-black background.
GraphicsSurface test_picture() {
    GraphicsSurface graphics;
    graphics.set_background(1);
    for (int i = 0; i < 16; ++i) {
        graphics.set_fill_color(i);
        for (int y = i * 30; y < i * 30 + 29; ++y) {
            for (int x = 40 * i; x < 40 * i + 37 + (y % 7); ++x) {
                graphics.put_pixel(x, y, i);
            }
        }
    }
    graphics.set_color(14);
    graphics.line(0, 479, 639, 0);
    graphics.set_color(12);
    graphics.circle(320, 240, 200);
    graphics.set_color(15);
    graphics.out_text(300, 5, "Talvoren 79");
    return graphics;
}

// Colour values within one step of the palette: percent registers turn 170 into 171.
::testing::AssertionResult same_picture(const RgbImage& image, const GraphicsSurface& graphics,
                                        int scale) {
    if (image.width != kGraphicsWidth * scale || image.height != kGraphicsHeight * scale) {
        return ::testing::AssertionFailure() << "size " << image.width << " x " << image.height;
    }
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb want =
                kPalette[static_cast<std::size_t>(graphics.shown_color(x / scale, y / scale))];
            const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 3;
            const std::array<int, 3> got = {static_cast<unsigned char>(image.rgb[at]),
                                            static_cast<unsigned char>(image.rgb[at + 1]),
                                            static_cast<unsigned char>(image.rgb[at + 2])};
            const std::array<int, 3> expected = {want.r, want.g, want.b};
            for (std::size_t k = 0; k < 3; ++k) {
                if (std::abs(got[k] - expected[k]) > 1) {
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") channel " << k << ": " << got[k]
                           << " instead of " << expected[k];
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

using SixelDecoded = WithSixelDecoder<::testing::TestWithParam<int>>;

TEST_P(SixelDecoded, ShowsTheSurfacePixelForPixel) {
    const int scale = GetParam();
    const GraphicsSurface graphics = test_picture();
    const std::string sixel = encode_sixel(graphics, scale);
    // Percent registers only; xterm gives up on values above 100.
    EXPECT_NE(sixel.find("#6;2;67;33;0"), std::string::npos);
    const std::optional<RgbImage> image = decode(sixel);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(same_picture(*image, graphics, scale));
}

INSTANTIATE_TEST_SUITE_P(Scales, SixelDecoded, ::testing::Values(1, 2));

TEST(SixelEncoding, CompressesRunsAndSendsOneBandPerSixRows) {
    GraphicsSurface graphics;  // all black
    const std::string sixel = encode_sixel(graphics, 1);
    EXPECT_TRUE(sixel.starts_with("\x1bP0;1;0q\"1;1;640;480"));
    EXPECT_TRUE(sixel.ends_with("-\x1b\\"));
    // 80 bands of a single colour, each one run of full sixels.
    std::size_t bands = 0;
    for (std::size_t at = 0; (at = sixel.find("#0!640~-", at)) != std::string::npos; ++at) {
        ++bands;
    }
    EXPECT_EQ(bands, 80u);
    EXPECT_LT(sixel.size(), 1500u);
}

TEST(KittyEncoding, PayloadInflatesToTheSurfaceInChunksOfAtMost4096) {
    const GraphicsSurface graphics = test_picture();
    const std::string commands = encode_kitty(graphics, 66, 25);
    ASSERT_TRUE(commands.starts_with("\x1b_Ga=T,f=24,s=640,v=480,o=z,i=1,q=2,C=1,c=66,r=25,m="));
    std::string payload;
    std::size_t chunks = 0;
    bool last_seen = false;
    for (std::size_t at = 0; at < commands.size();) {
        ASSERT_EQ(commands.compare(at, 3, "\x1b_G"), 0) << at;
        const std::size_t semicolon = commands.find(';', at);
        const std::size_t end = commands.find("\x1b\\", at);
        ASSERT_NE(end, std::string::npos);
        const std::string_view keys(commands.data() + at, semicolon - at);
        const std::string_view data(commands.data() + semicolon + 1, end - semicolon - 1);
        EXPECT_FALSE(last_seen) << "a chunk after m=0";
        last_seen = keys.ends_with("m=0");
        EXPECT_TRUE(last_seen || keys.ends_with("m=1"));
        EXPECT_LE(data.size(), 4096u);
        EXPECT_TRUE(last_seen || data.size() % 4 == 0);
        payload += data;
        ++chunks;
        at = end + 2;
    }
    EXPECT_TRUE(last_seen);
    EXPECT_GT(chunks, 1u);
    const std::string rgb = inflate_all(base64_decode(payload));
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight * 3);
    RgbImage image{kGraphicsWidth, kGraphicsHeight, rgb};
    EXPECT_TRUE(same_picture(image, graphics, 1));
}

TEST(KittyEncoding, Base64OfAllTailLengths) {
    EXPECT_EQ(base64_encode(""), "");
    EXPECT_EQ(base64_encode("f"), "Zg==");
    EXPECT_EQ(base64_encode("fo"), "Zm8=");
    EXPECT_EQ(base64_encode("foo"), "Zm9v");
    using namespace std::string_view_literals;
    EXPECT_EQ(base64_encode("\xff\xfe\xfd\x00"sv), "//79AA==");
}

// ---- Text over the half blocks ----

// The cells of a row of the frame as text, glyphs other than ASCII as '#'.
std::string row_text(const Frame& frame, int row, int from, int count) {
    std::string out;
    for (int column = from; column < from + count; ++column) {
        const std::string_view glyph = frame.at(column, row).text();
        out += glyph.size() == 1 ? glyph[0] : '#';
    }
    return out;
}

struct OverlayRow {
    const char* what;
    int x, y, size, color;
    HorizontalAnchor h;
    VerticalAnchor v;
    const char* text;
    int column, row;       // 1-based terminal cell of the first character
    const char* expected;  // from that cell on
};

// 80 x 25: the picture takes columns 8-73 (66 cells for 640 pixels) and all 25 rows (19.2
// pixels each). The panel lines are centred on x = 530.
const OverlayRow kOverlayRows[] = {
    // The bearing, size 2: box 32 x 16 from (514, 347), cells 53.0 to 56.3 across and row 18
    // of the area; its two characters centred there from cell 54.
    {"bearing", 530, 355, 2, 11, HorizontalAnchor::centre, VerticalAnchor::centre, "79", 62, 19,
     "79#"},
    // "Degrees": box 56 x 8 from (502, 366).
    {"degrees", 530, 370, 1, 11, HorizontalAnchor::centre, VerticalAnchor::centre, "Degrees", 59,
     20, "Degrees#"},
    {"top left", 0, 0, 1, 15, HorizontalAnchor::left, VerticalAnchor::top, "N", 8, 1, "N#"},
    // A blank between the words shows the colour behind the text.
    {"spaces", 100, 100, 1, 14, HorizontalAnchor::left, VerticalAnchor::top, "a b", 18, 6, "a b"},
    // At the right edge of the picture (column 73) the text ends there, not in the margin.
    {"right edge", 639, 200, 1, 10, HorizontalAnchor::right, VerticalAnchor::top, "Miles away", 64,
     11, "Miles away "},
    // Off the left edge: the characters reaching onto the picture keep their cells.
    {"left edge", -16, 240, 1, 10, HorizontalAnchor::left, VerticalAnchor::top, "abcd", 7, 13,
     " cd#"},
};

TEST(TerminalTextOverlay, StringsAppearAsCharactersAtTheirCells) {
    for (const OverlayRow& row : kOverlayRows) {
        SCOPED_TRACE(row.what);
        GraphicsSurface graphics;
        graphics.set_background(2);
        graphics.set_color(row.color);
        graphics.set_text_size(row.size);
        graphics.set_text_anchor(row.h, row.v);
        graphics.out_text(row.x, row.y, row.text);
        const Frame frame = graphics_frame(graphics, 80, 25, true);
        const std::string_view expected = row.expected;
        EXPECT_EQ(row_text(frame, row.row, row.column, static_cast<int>(expected.size())),
                  expected);
        // The first character: in the run's colour on the green behind it.
        const auto first_char = static_cast<int>(expected.find_first_not_of(" #"));
        const TermCell& first = frame.at(row.column + first_char, row.row);
        EXPECT_EQ(first.fg, row.color);
        EXPECT_EQ(first.bg, 2);
    }
}

TEST(TerminalTextOverlay, LaterRunsOverwriteAndErasedTextIsNotShown) {
    GraphicsSurface graphics;
    graphics.set_color(14);
    graphics.out_text(100, 100, "123");
    // Drawn over by a filled box: only the picture remains.
    graphics.set_color(4);
    graphics.out_text(300, 100, "erased");
    for (int y = 100; y < 108; ++y) {
        for (int x = 300; x < 348; ++x) {
            graphics.put_pixel(x, y, 5);
        }
    }
    graphics.set_color(11);
    graphics.out_text(100, 100, "9");
    const Frame frame = graphics_frame(graphics, 80, 25, true);
    // "1" under "9" is covered, "23" still drawn; "erased" is under its box.
    EXPECT_EQ(row_text(frame, 6, 18, 3), "923");
    EXPECT_EQ(frame.at(18, 6).fg, 11);
    EXPECT_EQ(frame.at(19, 6).fg, 14);
    EXPECT_EQ(row_text(frame, 6, 38, 6), "######");

    graphics.clear();
    EXPECT_TRUE(graphics.text_runs().empty());
    graphics.out_text(100, 100, "x");
    graphics.reset();
    EXPECT_TRUE(graphics.text_runs().empty());
}

TEST(TerminalTextOverlay, RecordsAtMostTheCapacityAndLongStringsCut) {
    GraphicsSurface graphics;
    for (std::size_t i = 0; i < GraphicsSurface::kMaxTextRuns + 10; ++i) {
        graphics.out_text(0, 0, std::string(200, 'x'));
    }
    ASSERT_EQ(graphics.text_runs().size(), GraphicsSurface::kMaxTextRuns);
    EXPECT_EQ(graphics.text_runs().back().text().size(), TextRun::kMaxLength);
    // Off the surface: nothing to show, nothing recorded.
    GraphicsSurface other;
    other.out_text(0, 600, "below");
    other.out_text(2000000000, 0, "right");
    EXPECT_TRUE(other.text_runs().empty());
}

}  // namespace
// The results panel: eleven lines 10 to 20 pixels apart, more than the 80 x 25 terminal has
// rows for at their own heights. Each gets a row of its own, in order, the last on the
// bottom row.
TEST(TerminalTextOverlay, PanelLinesEachKeepARowOfTheirOwnInOrder) {
    struct Line {
        int y, size;
        const char* text;
    };
    const Line lines[] = {
        {320, 2, "Q3VEX"},
        {335, 1, "recommends"},
        {355, 2, "79"},
        {370, 1, "Degrees"},
        {385, 1, "Antenna Direction for"},
        {395, 1, "short path communication"},
        {408, 1, "from"},
        {420, 1, "Seattle, WA"},
        {432, 1, "to"},
        {444, 1, "Boston, MA"},
        {464, 1, "2483 Miles"},
    };
    GraphicsSurface graphics;
    graphics.set_text_anchor(HorizontalAnchor::centre, VerticalAnchor::centre);
    for (const Line& line : lines) {
        graphics.set_text_size(line.size);
        graphics.set_color(14);
        graphics.out_text(530, line.y, line.text);
    }
    const Frame frame = graphics_frame(graphics, 80, 25, true);
    int row = 25 - static_cast<int>(std::size(lines));
    for (const Line& line : lines) {
        ++row;
        // Spaces between the words leave the picture showing; read them as blanks.
        std::string shown;
        for (int column = 1; column <= 80; ++column) {
            const std::string_view cell = frame.at(column, row).text();
            shown += cell.size() == 1 ? cell : " ";
        }
        EXPECT_NE(shown.find(line.text), std::string::npos) << "row " << row << ": " << shown;
    }
}

}  // namespace platform::terminal
