// The window on a real X server (the test runs inside xvfb-run): X errors that only say a
// window had closed before a message to it arrived must not end the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window/sdl_display.h"
#include "x11_requests.h"

namespace platform {
namespace {

using x11_requests::Refused;

// In a child process: opens the window, queues the refused request on SDL's connection,
// closes the window and ends with status 0. The server's refusal is read while SDL closes,
// as a late wake-up's is when the program quits.
[[noreturn]] void open_refuse_and_close(Refused request) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // As in the window tests: the virtual server's OpenGL is Mesa's, which SDL unloads at
    // quit with allocations of its own that the leak checker can then no longer name.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string error;
    auto display = SdlDisplay::open(&error);
    if (!display) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        std::exit(2);
    }
    if (!x11_requests::queue_on_sdl_connection(request)) {
        std::fprintf(stderr, "SDL runs on no X connection\n");
        std::exit(2);
    }
    display->release();
    std::exit(0);
}

// In a child process: opens the window and a connection of its own, queues a message to a
// closed window there, closes the window and only then reads the server's answers; ends with
// status 0.
[[noreturn]] void refuse_and_read_after_quit() {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string error;
    auto display = SdlDisplay::open(&error);
    x11_requests::Connection own;
    if (!display || !own.open()) {
        std::fprintf(stderr, "no window or no connection: %s\n", error.c_str());
        std::exit(2);
    }
    own.queue(Refused::send_to_closed_window);
    display->release();
    own.read_answers();
    std::exit(0);
}

class WindowXErrors : public testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X server";
        }
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(WindowXErrors, AMessageToAWindowThatHasClosedIsNoReasonToEnd) {
    EXPECT_EXIT(open_refuse_and_close(Refused::send_to_closed_window), testing::ExitedWithCode(0),
                "");
}

TEST_F(WindowXErrors, AMessageToAClosedWindowToldOnlyAfterTheWindowClosedIsNoReasonToEnd) {
    // As SDL's wake-up on its second connection, whose answers are read when SDL quits.
    EXPECT_EXIT(refuse_and_read_after_quit(), testing::ExitedWithCode(0), "");
}

TEST_F(WindowXErrors, OtherErrorsStillEndTheProgramAsXlibDoes) {
    EXPECT_EXIT(open_refuse_and_close(Refused::map_closed_window), testing::ExitedWithCode(1),
                "BadWindow");
}

}  // namespace
}  // namespace platform
