#include "platform/window/sdl_display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/font8x16.h"
#include "platform/window/sdl_window.h"

namespace platform {
namespace {

using sdl::BlinkPhase;
using Glyph = std::array<std::uint8_t, 16>;

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kBlue = 0xFF0000AAu;
constexpr std::uint32_t kRed = 0xFFAA0000u;
constexpr std::uint32_t kGreen = 0xFF00AA00u;
constexpr std::uint32_t kLightRed = 0xFFFF5555u;
constexpr std::uint32_t kYellow = 0xFFFFFF55u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// ---- Keys ----

struct KeyRow {
    SDL_Keycode keycode;
    std::uint16_t mod;
    std::optional<Key> key;
};

TEST(SdlKeys, KeyPressesGiveTheProgramsCodesAndPrintableKeysNothing) {
    const KeyRow rows[] = {
        {SDLK_ESCAPE, KMOD_NONE, Key::plain(27)},
        {SDLK_RETURN, KMOD_NONE, Key::plain(13)},
        {SDLK_KP_ENTER, KMOD_NUM, Key::plain(13)},
        {SDLK_BACKSPACE, KMOD_NONE, Key::plain(8)},
        {SDLK_TAB, KMOD_LSHIFT, Key::plain(9)},
        {SDLK_F1, KMOD_NONE, Key::extended(59)},
        {SDLK_F5, KMOD_NONE, Key::extended(63)},
        {SDLK_F10, KMOD_NONE, Key::extended(68)},
        {SDLK_F11, KMOD_NONE, std::nullopt},
        {SDLK_UP, KMOD_NONE, Key::extended(72)},
        {SDLK_DOWN, KMOD_NONE, Key::extended(80)},
        {SDLK_LEFT, KMOD_NONE, Key::extended(75)},
        {SDLK_RIGHT, KMOD_NONE, Key::extended(77)},
        {SDLK_PAGEUP, KMOD_NONE, Key::extended(73)},
        {SDLK_PAGEDOWN, KMOD_NONE, Key::extended(81)},
        {SDLK_HOME, KMOD_NONE, Key::extended(71)},
        {SDLK_END, KMOD_NONE, Key::extended(79)},
        {SDLK_INSERT, KMOD_NONE, Key::extended(82)},
        {SDLK_DELETE, KMOD_NUM, Key::extended(83)},
        // The keypad is the cursor block only with Num Lock off; its digits come as text.
        {SDLK_KP_8, KMOD_NONE, Key::extended(72)},
        {SDLK_KP_3, KMOD_NONE, Key::extended(81)},
        {SDLK_KP_PERIOD, KMOD_NONE, Key::extended(83)},
        {SDLK_KP_8, KMOD_NUM, std::nullopt},
        {SDLK_KP_PERIOD, KMOD_NUM, std::nullopt},
        {SDLK_a, KMOD_LCTRL, Key::plain(1)},
        {SDLK_c, KMOD_RCTRL | KMOD_NUM, Key::plain(3)},
        {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, Key::plain(26)},
        // AltGr reported as Ctrl+Alt types a character, which arrives as text.
        {SDLK_q, KMOD_LCTRL | KMOD_RALT, std::nullopt},
        {SDLK_1, KMOD_LCTRL, std::nullopt},
        // Printable keys arrive as text input; a key code here would give them twice.
        {SDLK_a, KMOD_NONE, std::nullopt},
        {SDLK_a, KMOD_LSHIFT, std::nullopt},
        {SDLK_SPACE, KMOD_NONE, std::nullopt},
        {SDLK_1, KMOD_NONE, std::nullopt},
        {SDLK_LCTRL, KMOD_LCTRL, std::nullopt},
        {SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
        {SDLK_CAPSLOCK, KMOD_NONE, std::nullopt},
    };
    for (const KeyRow& row : rows) {
        const auto key = sdl::key_from_keydown(row.keycode, row.mod);
        ASSERT_EQ(key.has_value(), row.key.has_value())
            << SDL_GetKeyName(row.keycode) << " mod " << row.mod;
        if (key) {
            EXPECT_EQ(key->code, row.key->code) << SDL_GetKeyName(row.keycode);
            EXPECT_EQ(key->scan, row.key->scan) << SDL_GetKeyName(row.keycode);
        }
    }
}

TEST(SdlKeys, AltEnterAndF11AreTheWindowsFullScreenToggle) {
    const KeyRow rows[] = {
        {SDLK_RETURN, KMOD_LALT, {}}, {SDLK_RETURN, KMOD_RALT, {}}, {SDLK_KP_ENTER, KMOD_LALT, {}},
        {SDLK_F11, KMOD_NONE, {}},    {SDLK_F11, KMOD_LSHIFT, {}},
    };
    for (const KeyRow& row : rows) {
        EXPECT_TRUE(sdl::toggles_full_screen(row.keycode, row.mod)) << SDL_GetKeyName(row.keycode);
    }
    const KeyRow others[] = {
        {SDLK_RETURN, KMOD_NONE, {}},
        {SDLK_RETURN, KMOD_LCTRL, {}},
        {SDLK_F10, KMOD_NONE, {}},
        {SDLK_a, KMOD_LALT, {}},
    };
    for (const KeyRow& row : others) {
        EXPECT_FALSE(sdl::toggles_full_screen(row.keycode, row.mod))
            << SDL_GetKeyName(row.keycode) << " mod " << row.mod;
    }
}

struct TextRow {
    const char* utf8;
    std::vector<std::uint8_t> bytes;
};

TEST(SdlKeys, TypedTextBecomesCodePage437) {
    const TextRow rows[] = {
        {"w1", {'w', '1'}},
        {"~ ", {'~', ' '}},
        {"\xC3\xA9", {0x82}},                    // é
        {"\xC3\xBC\xC3\x84", {0x81, 0x8E}},      // üÄ
        {"\xC2\xBD", {0xAB}},                    // ½
        {"\xE2\x96\x91", {0xB0}},                // ░
        {"\xC2\xB7\xE2\x88\x99", {0xFA, 0xF9}},  // · and ∙ are distinct bytes
        {"\xCF\x80", {0xE3}},                    // π
        {"a\xE2\x82\xAC"
         "b",
         {'a', 'b'}},              // € is not in code page 437
        {"\xF0\x9F\x98\x80", {}},  // emoji
        {"\x1B\x7F\t", {}},
        {"\xC3", {}},      // cut short
        {"\xC3(", {'('}},  // lead byte without its continuation
        {"\xFF\xFE"
         "x",
         {'x'}},  // not UTF-8 at all
        {"", {}},
    };
    for (const TextRow& row : rows) {
        EXPECT_EQ(sdl::cp437_from_utf8(row.utf8), row.bytes) << row.utf8;
    }
}

// ---- Blink ----

TEST(SdlBlink, CursorTogglesTwiceAsOftenAsBlinkingCharacters) {
    const struct {
        std::int64_t ms;
        BlinkPhase phase;
        int to_next;
    } rows[] = {
        {-50, {true, true}, 229},   {0, {true, true}, 229},    {228, {true, true}, 1},
        {229, {false, true}, 229},  {300, {false, true}, 158}, {458, {true, false}, 229},
        {687, {false, false}, 229}, {916, {true, true}, 229},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(sdl::blink_phase(row.ms), row.phase) << row.ms;
        EXPECT_EQ(sdl::ms_to_next_toggle(row.ms), row.to_next) << row.ms;
    }
}

TEST(SdlBlink, OnlyAVisibleCursorOrABlinkingCellNeedsTheTimer) {
    TextConsole text;
    EXPECT_TRUE(sdl::text_blinks(text));
    text.set_cursor_shape(CursorShape::hidden);
    EXPECT_FALSE(sdl::text_blinks(text));
    text.textattr(0x84);
    text.write("!", false);
    EXPECT_TRUE(sdl::text_blinks(text));
}

// ---- Pictures ----

TEST(SdlFont, GlyphsFollowCodePage437) {
    const auto& full = glyph8x16(0xDB);
    for (const std::uint8_t row : full) {
        EXPECT_EQ(row, 0xFF);
    }
    EXPECT_EQ(glyph8x16(' '), Glyph{});
    // A vertical line: the same non-empty row from top to bottom.
    const auto& bar = glyph8x16(0xB3);
    EXPECT_NE(bar[0], 0);
    for (const std::uint8_t row : bar) {
        EXPECT_EQ(row, bar[0]);
    }
    // A horizontal line: one full-width stroke, nothing else.
    int full_rows = 0, other_rows = 0;
    for (const std::uint8_t row : glyph8x16(0xC4)) {
        full_rows += row == 0xFF;
        other_rows += row != 0xFF && row != 0;
    }
    EXPECT_GE(full_rows, 1);
    EXPECT_EQ(other_rows, 0);
    EXPECT_NE(glyph8x16('A'), glyph8x16('B'));
    EXPECT_NE(glyph8x16(0x82), glyph8x16('e'));  // é has its accent
    EXPECT_NE(glyph8x16(0x82), Glyph{});
}

class TextPicture : public ::testing::Test {
  protected:
    void put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
        const std::uint8_t cell[2] = {ch, attr};
        ASSERT_TRUE(text.put_text(column, row, column, row, cell));
    }
    void render(BlinkPhase phase) {
        sdl::render_text(text, phase, std::span<std::uint32_t, sdl::kTextPicturePixels>(pixels));
    }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * 640 + x)]; }

    TextConsole text;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(sdl::kTextPicturePixels);
};

TEST_F(TextPicture, GlyphCellShowsForegroundOnBackground) {
    text.set_cursor_shape(CursorShape::hidden);
    put(3, 2, 'A', 0x1E);  // yellow on blue
    render({});
    const auto& glyph = glyph8x16('A');
    for (int line = 0; line < 16; ++line) {
        for (int x = 0; x < 8; ++x) {
            const bool ink = (glyph[line] & (0x80 >> x)) != 0;
            EXPECT_EQ(at(16 + x, 16 + line), ink ? kYellow : kBlue) << x << "," << line;
        }
    }
    // The neighbours keep the default light grey on black, a blank in black.
    EXPECT_EQ(at(15, 16), kBlack);
    EXPECT_EQ(at(24, 31), kBlack);
    EXPECT_EQ(at(16, 15), kBlack);
}

TEST_F(TextPicture, LastCellFillsTheBottomRightCorner) {
    text.set_cursor_shape(CursorShape::hidden);
    put(80, 25, 0xDB, 0x4F);
    render({});
    EXPECT_EQ(at(632, 384), kWhite);
    EXPECT_EQ(at(639, 399), kWhite);
    EXPECT_EQ(at(631, 399), kBlack);
    EXPECT_EQ(at(639, 383), kBlack);
}

TEST_F(TextPicture, BlinkingCellShowsOnlyItsBackgroundInTheOffPhase) {
    text.set_cursor_shape(CursorShape::hidden);
    put(1, 1, 0xDB, 0x80 | 0x2E);  // blinking yellow on green
    put(2, 1, 0xDB, 0x2E);         // the same, steady
    render({true, false});
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            ASSERT_EQ(at(x, y), kGreen) << x << "," << y;
            ASSERT_EQ(at(8 + x, y), kYellow) << x << "," << y;
        }
    }
    render({true, true});
    EXPECT_EQ(at(3, 7), kYellow);
}

TEST_F(TextPicture, CursorIsAnUnderlineInTheCellsForeground) {
    put(5, 3, ' ', 0x2C);  // light red on green
    text.gotoxy(5, 3);
    const int left = 32, top = 32;
    render({true, true});
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(at(left + x, top + 12), kGreen);
        EXPECT_EQ(at(left + x, top + 13), kLightRed);
        EXPECT_EQ(at(left + x, top + 14), kLightRed);
        EXPECT_EQ(at(left + x, top + 15), kGreen);
    }
    EXPECT_EQ(at(left + 8, top + 13), kBlack);  // the next cell has no cursor

    render({false, true});
    EXPECT_EQ(at(left + 3, top + 13), kGreen);

    text.set_cursor_shape(CursorShape::hidden);
    render({true, true});
    EXPECT_EQ(at(left + 3, top + 13), kGreen);
}

TEST(GraphicsPicture, ShowsColoursWithPixelZeroAsTheBackground) {
    GraphicsSurface graphics;
    graphics.set_background(1);
    graphics.put_pixel(10, 20, 4);
    graphics.put_pixel(639, 479, 14);
    std::vector<std::uint32_t> pixels(sdl::kGraphicsPicturePixels);
    sdl::render_graphics(graphics, std::span<std::uint32_t, sdl::kGraphicsPicturePixels>(pixels));
    EXPECT_EQ(pixels[0], kBlue);
    EXPECT_EQ(pixels[20 * 640 + 10], kRed);
    EXPECT_EQ(pixels[20 * 640 + 11], kBlue);
    EXPECT_EQ(pixels.back(), kYellow);
    EXPECT_EQ(sdl::argb(6), 0xFFAA5500u);  // brown, not dark yellow
    EXPECT_EQ(sdl::argb(22), sdl::argb(6));
}

// ---- The window, on SDL's dummy video driver ----

TEST_F(SdlWindow, GraphicsScreenFillsTheWindow) {
    graphics.set_background(1);
    graphics.put_pixel(100, 50, 14);
    display->present(ScreenMode::graphics, text, graphics);
    // The dummy desktop is too small for the double size: the window is 640 x 480.
    EXPECT_EQ(shown(100, 50), kYellow);
    EXPECT_EQ(shown(101, 50), kBlue);
    EXPECT_EQ(shown(639, 479), kBlue);
}

TEST_F(SdlWindow, TextScreenIsStretchedToTheSameFourByThreeArea) {
    text.set_cursor_shape(CursorShape::hidden);
    const std::uint8_t block[2] = {0xDB, 0x0F};
    ASSERT_TRUE(text.put_text(1, 1, 1, 1, block));
    ASSERT_TRUE(text.put_text(80, 25, 80, 25, block));
    display->present(ScreenMode::text, text, graphics);
    // A cell 16 lines high takes 19.2 window lines.
    EXPECT_EQ(shown(4, 18), kWhite);
    EXPECT_EQ(shown(12, 9), kBlack);
    EXPECT_EQ(shown(636, 462), kWhite);
    EXPECT_EQ(shown(636, 479), kWhite);
    EXPECT_EQ(shown(636, 459), kBlack);
}

TEST_F(SdlWindow, KeysArriveOnceEachInOrder) {
    display->present(ScreenMode::text, text, graphics);
    push_key(SDLK_F1);
    push_text("\xC3\xA9");
    // A printable key comes as its key press and then its text: one key only.
    push_key(SDLK_a);
    push_text("a");
    push_key(SDLK_LSHIFT, KMOD_LSHIFT);
    push_key(SDLK_RETURN);
    EXPECT_EQ(display->wait_key(), Key::extended(kScanF1));
    EXPECT_EQ(display->wait_key(), Key::plain(0x82));
    EXPECT_EQ(display->wait_key(), Key::plain('a'));
    EXPECT_EQ(display->wait_key(), Key::plain(kKeyEnter));
}

TEST_F(SdlWindow, FullScreenKeysToggleAndNeverReachTheProgram) {
    display->present(ScreenMode::graphics, text, graphics);
    push_key(SDLK_RETURN, KMOD_LALT);
    push_text("x");
    EXPECT_EQ(display->wait_key(), Key::plain('x'));
    EXPECT_TRUE(display->full_screen());
    push_key(SDLK_F11);
    push_key(SDLK_RETURN);
    EXPECT_EQ(display->wait_key(), Key::plain(kKeyEnter));
    EXPECT_FALSE(display->full_screen());
}

TEST_F(SdlWindow, WindowSmallerThanThePictureShowsItAveraged) {
    // A desktop may ignore the minimum size; SDL itself keeps to it, so lift it here.
    SDL_Window* window = SDL_GetWindowFromID(window_id());
    ASSERT_NE(window, nullptr);
    SDL_SetWindowMinimumSize(window, 1, 1);
    SDL_SetWindowSize(window, 700, 400);
    graphics.set_background(8);
    graphics.set_color(10);
    graphics.out_text(500, 464, "5375 Miles");
    display->present(ScreenMode::graphics, text, graphics);

    std::vector<std::uint32_t> picture(sdl::kGraphicsPicturePixels);
    sdl::render_graphics(graphics, std::span<std::uint32_t, sdl::kGraphicsPicturePixels>(picture));
    std::vector<std::uint32_t> expected(533 * 400);
    sdl::area_average(picture, 640, 480, expected, 533, 400);
    for (int y = 380; y < 400; ++y) {
        for (int x = 410; x < 500; ++x) {
            ASSERT_EQ(shown(83 + x, y), expected[static_cast<std::size_t>(y * 533 + x)])
                << x << "," << y;
        }
    }
    EXPECT_EQ(shown(82, 200), kBlack);
    EXPECT_EQ(shown(616, 200), kBlack);
}

TEST_F(SdlWindow, TitleNamesTheScreen) {
    display->set_title("Talvoren: W1 Boston, MA, 79\xC2\xB0, 2483 mi");
    SDL_Window* window = SDL_GetWindowFromID(window_id());
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Talvoren: W1 Boston, MA, 79\xC2\xB0, 2483 mi");
    display->release();
    display->set_title("Talvoren: main menu");  // nothing to name any more, and no harm
}

TEST_F(SdlWindow, AWakeFromAnotherThreadSetsTheTitleAndGivesNoKey) {
    text.set_cursor_shape(CursorShape::hidden);  // no blink: the wait has no timeout
    display->present(ScreenMode::text, text, graphics);
    const char* title = "Talvoren: W1 Boston, MA, 79\xC2\xB0, 2483 mi | rotator: at 79\xC2\xB0";
    std::atomic<int> wakes = 0;
    std::atomic<bool> titled = false;
    display->on_wake([&] {
        ++wakes;
        display->set_title(title);
        SDL_Window* window = SDL_GetWindowFromID(window_id());
        titled = window != nullptr && std::string(SDL_GetWindowTitle(window)) == title;
    });
    std::thread rotator([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        display->wake();
        // The key only once the wake was handled, so a key that came for it would come first.
        for (int i = 0; i < 1000 && wakes == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        push_text("k");
    });
    EXPECT_EQ(display->wait_key(), Key::plain('k'));
    rotator.join();
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(titled);
    SDL_Window* window = SDL_GetWindowFromID(window_id());
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), title);
}

TEST_F(SdlWindow, WakesComeOnceEachUntilHandledAndNotAfterRelease) {
    int wakes = 0;
    display->on_wake([&] { ++wakes; });
    display->present(ScreenMode::graphics, text, graphics);
    // Three wakes before the wait are one event; the key behind them still comes.
    display->wake();
    display->wake();
    display->wake();
    push_text("a");
    EXPECT_EQ(display->wait_key(), Key::plain('a'));
    EXPECT_EQ(wakes, 1);
    display->wake();
    push_text("b");
    EXPECT_EQ(display->wait_key(), Key::plain('b'));
    EXPECT_EQ(wakes, 2);
    display->release();
    display->wake();  // no window, no SDL: nothing to wake, and no harm
    EXPECT_EQ(display->wait_key(), Key::plain(kKeyEscape));
    EXPECT_EQ(wakes, 2);
}

TEST_F(SdlWindow, ASecondWindowWaitsUntilTheFirstIsReleased) {
    std::string error;
    EXPECT_EQ(SdlDisplay::open(&error), nullptr);
    EXPECT_FALSE(error.empty());
    // The first is untouched by the refused second.
    display->present(ScreenMode::text, text, graphics);
    push_text("a");
    EXPECT_EQ(display->wait_key(), Key::plain('a'));

    display->release();
    auto second = SdlDisplay::open(&error);
    ASSERT_NE(second, nullptr) << error;
    // The released one never waits on the new window's events.
    push_text("b");
    EXPECT_EQ(display->wait_key(), Key::plain(kKeyEscape));
    second->present(ScreenMode::text, text, graphics);
    EXPECT_EQ(second->wait_key(), Key::plain('b'));
}

TEST_F(SdlWindow, ClosingRunsTheCallbackThenGivesEscape) {
    int closes = 0;
    display->on_close([&] { ++closes; });
    display->present(ScreenMode::graphics, text, graphics);
    push_quit();
    EXPECT_EQ(display->wait_key(), Key::plain(kKeyEscape));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(display->wait_key(), Key::plain(kKeyEscape));
    EXPECT_EQ(closes, 1);
}

TEST_F(SdlWindow, ClosingWithoutCallbackGivesEscapeFromThenOn) {
    display->present(ScreenMode::text, text, graphics);
    push_quit();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(display->wait_key(), Key::plain(kKeyEscape));
    }
}

TEST_F(SdlWindow, ReleaseClosesOnceAndLaterWaitsDoNotHang) {
    display->present(ScreenMode::text, text, graphics);
    display->release();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    display->release();
    display->present(ScreenMode::text, text, graphics);
    EXPECT_EQ(display->wait_key(), Key::plain(kKeyEscape));
}

}  // namespace
}  // namespace platform
