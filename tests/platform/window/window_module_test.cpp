// The window as the program gets it: from libtalvoren-window.so through its entry point.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/host/module.h"
#include "platform/window/window_module.h"

namespace platform {
namespace {

// The module's request, sent as the program sends it, on SDL's VIDEO_DRIVER. The module stays
// loaded to the end, as the program keeps it while its window lives.
void open_window(const char* video_driver, WindowRequest& request) {
    setenv("SDL_VIDEODRIVER", video_driver, 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string error;
    static const auto module = Module::open(TALVOREN_WINDOW_MODULE, &error);
    ASSERT_NE(module, nullptr) << error;
    auto* open = module->function<OpenWindowFunction>(kOpenWindowFunction);
    ASSERT_NE(open, nullptr);
    open(request);
}

TEST(WindowModule, OpensTheWindowAndHandsOverItsKeysTitleAndClose) {
    int closes = 0;
    WindowRequest request{[&] { ++closes; }, nullptr, {}};
    ASSERT_NO_FATAL_FAILURE(open_window("dummy", request));
    ASSERT_NE(request.display, nullptr) << request.error;
    Display& window = *request.display;

    window.set_title("Talvoren: main menu");
    EXPECT_STREQ(SDL_GetWindowTitle(SDL_GetWindowFromID(1)), "Talvoren: main menu");

    TextConsole text;
    GraphicsSurface graphics;
    window.present(ScreenMode::text, text, graphics);
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, "w", sizeof event.text.text);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_EQ(window.wait_key(), Key::plain('w'));
    event = SDL_Event{};
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_EQ(window.wait_key(), Key::plain(kKeyEscape));
    EXPECT_EQ(closes, 1);

    window.release();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(WindowModule, AWindowThatCannotOpenSaysWhyAndKeepsTheCallback) {
    WindowRequest request{[] {}, nullptr, {}};
    ASSERT_NO_FATAL_FAILURE(open_window("no-such-driver", request));
    EXPECT_EQ(request.display, nullptr);
    EXPECT_FALSE(request.error.empty());
    EXPECT_TRUE(static_cast<bool>(request.on_close));
}

}  // namespace
}  // namespace platform
