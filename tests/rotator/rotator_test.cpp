// The program's side: TALVOREN_ROTATOR read at start, statuses posted from the rotator's
// thread reaching the title from the key loop, and the farewell's extra line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/console.h"
#include "platform/screen.h"
#include "rotator/rotator.h"
#include "support/scripted_display.h"

namespace {

TEST(Title, AStatusPostedFromAnotherThreadIsShownBeforeTheNextKeyIsWaitedFor) {
    auto& display = testing_support::use_keys("ab");
    platform::set_screen_title("main menu");
    std::thread other([] { platform::post_title_status("rotator", "rotator: at 79\u00b0"); });
    other.join();
    EXPECT_EQ(display.title, "Talvoren: main menu");  // the display is only touched from here
    platform::getch();
    EXPECT_EQ(display.title, "Talvoren: main menu | rotator: at 79\u00b0");
    platform::post_title_status("rotator", "");
    platform::getch();
    EXPECT_EQ(display.title, "Talvoren: main menu");
    platform::set_screen_title("");
}

// One process runs the program's rotator once, as the program does: the cases follow each
// other in one test.
TEST(Rotator, OffWithoutTheSettingAndToldWhenTheSettingIsBad) {
    auto& display = testing_support::use_keys("abc");
    ::unsetenv("TALVOREN_ROTATOR");
    rotator_start();
    rotator_point(79);
    platform::getch();
    EXPECT_EQ(display.title, "");  // nothing said, the title never set
    EXPECT_EQ(rotator_stop(), "");

    ::setenv("TALVOREN_ROTATOR", "-m 2 -r", 1);
    rotator_start();
    rotator_point(79);
    platform::getch();
    EXPECT_EQ(display.title, "Talvoren | rotator: off (bad TALVOREN_ROTATOR)");
    EXPECT_EQ(rotator_stop(),
              "rotator: off, TALVOREN_ROTATOR \"-r\" needs a value (use -m MODEL, -r DEVICE, -s "
              "SPEED, -C PARM=VAL)");
    ::unsetenv("TALVOREN_ROTATOR");
    platform::post_title_status("rotator", "");
    platform::getch();
}

}  // namespace
