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

// A bad antenna setting beside a good TALVOREN_ROTATOR leaves the rotator off as a bad
// TALVOREN_ROTATOR does: no device is tried (a refused port would say so in the farewell).
TEST(Rotator, OffAndToldWhenTheAntennaSettingIsBad) {
    const struct {
        const char* variable;
        const char* value;
        const char* title;
        const char* farewell;
    } cases[] = {
        {"TALVOREN_ROTATOR_OFFSET", "east", "Talvoren | rotator: off (bad TALVOREN_ROTATOR_OFFSET)",
         "rotator: off, TALVOREN_ROTATOR_OFFSET needs degrees (such as 30 or -12.5), not "
         "\"east\""},
        {"TALVOREN_ROTATOR_BIDIRECTIONAL", "yes",
         "Talvoren | rotator: off (bad TALVOREN_ROTATOR_BIDIRECTIONAL)",
         "rotator: off, TALVOREN_ROTATOR_BIDIRECTIONAL needs 1 or 0, not \"yes\""},
    };
    for (const auto& c : cases) {
        auto& display = testing_support::use_keys("ab");
        ::setenv("TALVOREN_ROTATOR", "-m 2 -r 127.0.0.1:1", 1);
        ::setenv(c.variable, c.value, 1);
        rotator_start();
        rotator_point(79);
        platform::getch();
        EXPECT_EQ(display.title, c.title);
        EXPECT_EQ(rotator_stop(), c.farewell);
        ::unsetenv(c.variable);
        ::unsetenv("TALVOREN_ROTATOR");
        platform::post_title_status("rotator", "");
        platform::getch();
    }
}

}  // namespace
