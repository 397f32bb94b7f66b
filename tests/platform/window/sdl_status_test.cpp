// The window's status line in the black bars (the picture as it was) and the path keys it
// takes while they are asked for.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/model/cp437.h"
#include "platform/window/font8x16.h"
#include "platform/window/sdl_display.h"
#include "platform/window/sdl_window.h"

namespace platform {
namespace {

TEST(SdlPathKeys, AreAltWithLOrS) {
    const struct {
        SDL_Keycode keycode;
        std::uint16_t mod;
        std::optional<PathKey> key;
    } rows[] = {
        {SDLK_l, KMOD_LALT, PathKey::long_path},
        {SDLK_s, KMOD_RALT, PathKey::short_path},
        {SDLK_l, KMOD_LALT | KMOD_LSHIFT | KMOD_NUM, PathKey::long_path},
        {SDLK_l, KMOD_NONE, std::nullopt},
        {SDLK_s, KMOD_LCTRL, std::nullopt},
        // Ctrl and Alt together are AltGr on some desktops.
        {SDLK_l, KMOD_LALT | KMOD_LCTRL, std::nullopt},
        {SDLK_x, KMOD_LALT, std::nullopt},
        {SDLK_RETURN, KMOD_LALT, std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(sdl::path_key_from_keydown(row.keycode, row.mod), row.key)
            << row.keycode << " " << row.mod;
    }
}

TEST(SdlStatusLine, CharactersAreTheTextFontInLightGreyOnBlack) {
    const std::vector<std::uint8_t> characters = {'L', 0xF8};
    std::vector<std::uint32_t> pixels(2 * 8 * 16);
    sdl::render_status(characters, pixels);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const auto& glyph = glyph8x16(characters[i]);
        for (int line = 0; line < 16; ++line) {
            for (int x = 0; x < 8; ++x) {
                const bool on = (glyph[static_cast<std::size_t>(line)] & (0x80u >> x)) != 0;
                EXPECT_EQ(pixels[static_cast<std::size_t>(line) * 16 + i * 8 +
                                 static_cast<std::size_t>(x)],
                          on ? sdl::argb(7) : sdl::argb(0))
                    << i << ": " << x << "," << line;
            }
        }
    }
}

class SdlStatusWindow : public SdlWindow {
  protected:
    // Pixels of the window as last presented, row by row.
    static std::vector<std::uint32_t> window_area(int x0, int y0, int w, int h) {
        std::vector<std::uint32_t> area;
        area.reserve(static_cast<std::size_t>(w) * h);
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                area.push_back(shown(x, y));
            }
        }
        return area;
    }
    // An 800 x 600 window: the picture at 1x with bars of 60 lines above and below it.
    void show_map() {
        SDL_Window* window = SDL_GetWindowFromID(window_id());
        ASSERT_NE(window, nullptr);
        SDL_SetWindowSize(window, 800, 600);
        graphics.set_background(8);
        graphics.set_color(14);
        graphics.line(0, 0, 639, 479);
        graphics.out_text(500, 464, "4779 Miles");
        display->present(ScreenMode::graphics, text, graphics);
    }
    static bool all_black(const std::vector<std::uint32_t>& pixels) {
        for (const std::uint32_t p : pixels) {
            if (p != sdl::argb(0)) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(SdlStatusWindow, StandsInTheBarBelowThePictureWhichStaysAsItWas) {
    show_map();
    const std::vector<std::uint32_t> picture = window_area(80, 60, 640, 480);
    ASSERT_TRUE(all_black(window_area(0, 540, 800, 60)));
    const std::string status = "rotator: LP 121\xC2\xB0 turning";
    display->set_status_line(status);
    EXPECT_EQ(window_area(80, 60, 640, 480), picture);
    EXPECT_TRUE(all_black(window_area(0, 0, 800, 60)));

    // Centred in the bar's 60 lines, from the picture's left edge.
    const std::vector<std::uint8_t> characters = pc_characters(status);
    const int width = static_cast<int>(characters.size()) * 8;
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(width) * 16);
    sdl::render_status(characters, expected);
    EXPECT_EQ(window_area(80, 562, width, 16), expected);
    EXPECT_TRUE(all_black(window_area(0, 540, 800, 22)));
    EXPECT_TRUE(all_black(window_area(0, 578, 800, 22)));
    EXPECT_TRUE(all_black(window_area(80 + width, 562, 720 - width, 16)));

    // The picture drawn again keeps its line; an empty one leaves the bars black.
    display->present(ScreenMode::graphics, text, graphics);
    EXPECT_EQ(window_area(80, 562, width, 16), expected);
    display->set_status_line("");
    EXPECT_TRUE(all_black(window_area(0, 540, 800, 60)));
    EXPECT_EQ(window_area(80, 60, 640, 480), picture);
}

TEST_F(SdlStatusWindow, IsCutAtThePicturesWidth) {
    show_map();
    const std::string status(100, 'x');
    display->set_status_line(status);
    const std::vector<std::uint8_t> characters(80, 'x');
    std::vector<std::uint32_t> expected(640 * 16);
    sdl::render_status(characters, expected);
    EXPECT_EQ(window_area(80, 562, 640, 16), expected);
    EXPECT_TRUE(all_black(window_area(720, 540, 80, 60)));
}

TEST_F(SdlStatusWindow, NoStatusLineWhereThereAreNoBars) {
    graphics.set_background(1);
    display->present(ScreenMode::graphics, text, graphics);
    const std::vector<std::uint32_t> before = window_area(0, 0, 640, 480);
    display->set_status_line("rotator: at 79\xC2\xB0");
    EXPECT_EQ(window_area(0, 0, 640, 480), before);
}

void push_repeat(SDL_Keycode keycode, std::uint16_t mod) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = 1;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

TEST_F(SdlWindow, PathKeysAreTheWindowsWhileTakenAndTypeNothing) {
    display->present(ScreenMode::graphics, text, graphics);
    std::vector<PathKey> taken;
    display->on_path_key([&](PathKey key) { taken.push_back(key); });
    push_key(SDLK_l, KMOD_LALT);
    push_text("l");
    // Held down: the repeats type nothing and turn nothing again.
    push_repeat(SDLK_l, KMOD_LALT);
    push_text("l");
    push_key(SDLK_s, KMOD_LALT);
    push_text("s");
    push_key(SDLK_x);
    push_text("x");
    EXPECT_EQ(display->wait_key(), Key::plain('x'));
    EXPECT_EQ(taken, (std::vector<PathKey>{PathKey::long_path, PathKey::short_path}));

    // Given back, Alt+L types its letter as before.
    display->on_path_key({});
    push_key(SDLK_l, KMOD_LALT);
    push_text("l");
    EXPECT_EQ(display->wait_key(), Key::plain('l'));
    EXPECT_EQ(taken.size(), 2u);
}

TEST_F(SdlWindow, APathKeyWithoutItsTextLetsTheNextKeyBeTyped) {
    display->present(ScreenMode::graphics, text, graphics);
    int taken = 0;
    display->on_path_key([&](PathKey) { ++taken; });
    push_key(SDLK_l, KMOD_LALT);
    push_key(SDLK_l);
    push_text("l");
    EXPECT_EQ(display->wait_key(), Key::plain('l'));
    EXPECT_EQ(taken, 1);
}

}  // namespace
}  // namespace platform
