// The window on SDL's dummy video driver, for the window's tests: keys and text pushed as
// SDL events, and the pixels the window last presented.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/window/sdl_display.h"

namespace platform {

class SdlWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        std::string error;
        display = SdlDisplay::open(&error);
        ASSERT_NE(display, nullptr) << error;
    }

    static void push_key(SDL_Keycode keycode, std::uint16_t mod = KMOD_NONE) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = keycode;
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static void push_text(const char* utf8) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static void push_quit() {
        SDL_Event event{};
        event.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    // The id of the one window there is, or 0.
    static Uint32 window_id() {
        for (Uint32 id = 1; id < 64; ++id) {
            if (SDL_GetWindowFromID(id) != nullptr) {
                return id;
            }
        }
        return 0;
    }

    // The window's pixel as last presented.
    static std::uint32_t shown(int x, int y) {
        SDL_Window* window = SDL_GetWindowFromID(window_id());
        if (window == nullptr) {
            ADD_FAILURE() << "no window";
            return 0;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface == nullptr || x >= surface->w || y >= surface->h) {
            ADD_FAILURE() << "no window surface of that size";
            return 0;
        }
        Uint32 pixel = 0;
        SDL_LockSurface(surface);
        SDL_memcpy(&pixel,
                   static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                       x * surface->format->BytesPerPixel,
                   surface->format->BytesPerPixel);
        SDL_UnlockSurface(surface);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(pixel, surface->format, &r, &g, &b);
        return 0xFF000000u | static_cast<std::uint32_t>(r) << 16 |
               static_cast<std::uint32_t>(g) << 8 | b;
    }

    TextConsole text;
    GraphicsSurface graphics;
    std::unique_ptr<SdlDisplay> display;
};

}  // namespace platform
