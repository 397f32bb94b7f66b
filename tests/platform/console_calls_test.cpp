// The console and graphics calls over the shared screens: key codes, mode changes and
// screen copies.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/screen.h"
#include "support/scripted_display.h"

namespace {

using namespace platform;

TEST(Keyboard, ExtendedKeyGivesZeroThenScanCodeFromOneWait) {
    auto& display = testing_support::use_keys("<F3>a");
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 61);
    EXPECT_EQ(display.waits, 1);
    EXPECT_EQ(getch(), 'a');
    EXPECT_EQ(display.waits, 2);
}

TEST(Keyboard, GetcheEchoesPlainKeysOnly) {
    testing_support::use_keys("x<UP>");
    gotoxy(5, 2);
    EXPECT_EQ(getche(), 'x');
    EXPECT_EQ(text_screen().at(5, 2).ch, 'x');
    EXPECT_EQ(wherex(), 6);
    EXPECT_EQ(getche(), 0);
    EXPECT_EQ(getche(), 72);
    EXPECT_EQ(wherex(), 6);
}

TEST(Keyboard, DisplayIsShownTheActiveModeBeforeEachWait) {
    auto& display = testing_support::use_keys("ab");
    getch();
    EXPECT_EQ(display.last_mode, ScreenMode::text);
    std::int16_t driver = 0, mode = 1;
    initgraph(&driver, &mode, "");
    getch();
    EXPECT_EQ(display.last_mode, ScreenMode::graphics);
    closegraph();
}

TEST(ScrollFlag, DecidesWhetherAWriteOnTheLastRowScrolls) {
    testing_support::use_keys("");
    window(1, 1, 4, 2);
    gotoxy(1, 1);
    cputs("abcdefg");
    _wscroll = 0;
    cputs("h");     // the last cell: back to column 1 of row 2, no scroll
    cputs("WXYZ");  // rewrites row 2 and stays there
    EXPECT_EQ(text_screen().at(1, 1).ch, 'a');
    EXPECT_EQ(text_screen().at(1, 2).ch, 'W');
    EXPECT_EQ(wherey(), 2);
    _wscroll = 1;
    cputs("1234");  // the last row's end scrolls the window
    EXPECT_EQ(text_screen().at(1, 1).ch, '1');
    EXPECT_EQ(text_screen().at(1, 2).ch, ' ');
}

TEST(ScreenCopies, WholeScreenRoundTripsWhateverWindowIsActive) {
    testing_support::use_keys("");
    textbackground(1);
    clrscr();
    gotoxy(79, 25);
    cprintf("%d", 7);
    std::array<std::uint8_t, 4096> saved{};
    ASSERT_EQ(gettext(1, 1, 80, 25, saved.data()), 1);
    window(20, 5, 30, 8);
    textbackground(4);
    clrscr();
    ASSERT_EQ(puttext(1, 1, 80, 25, saved.data()), 1);
    std::array<std::uint8_t, 4096> again{};
    gettext(1, 1, 80, 25, again.data());
    EXPECT_EQ(saved, again);
    EXPECT_EQ(text_screen().at(79, 25).ch, '7');
    EXPECT_EQ(gettext(0, 1, 80, 25, again.data()), 0);
}

TEST(GraphicsMode, CloseLeavesABlankTextScreenAndIsHarmlessInTextMode) {
    testing_support::use_keys("");
    cputs("menu");
    closegraph();  // text mode: nothing happens
    EXPECT_EQ(text_screen().at(1, 1).ch, 'm');
    std::int16_t driver = 0, mode = 1;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), 0);
    EXPECT_TRUE(graphics_active());
    // Text written while the map shows changes the text screen only.
    gotoxy(1, 1);
    cputs("X");
    EXPECT_EQ(getpixel(0, 0), 0);
    closegraph();
    EXPECT_FALSE(graphics_active());
    EXPECT_EQ(text_screen().at(1, 1).ch, ' ');
    EXPECT_EQ(text_screen().at(1, 1).attr, 0x07);
}

TEST(GraphicsMode, EnteringAgainRestoresDefaults) {
    testing_support::use_keys("");
    std::int16_t driver = 0, mode = 1;
    initgraph(&driver, &mode, "");
    setcolor(4);
    setlinestyle(0, 3, 3);
    settextjustify(1, 0);
    setbkcolor(8);
    putpixel(10, 10, 5);
    initgraph(&driver, &mode, "");
    const GraphicsSurface& g = graphics_screen();
    EXPECT_EQ(g.get_pixel(10, 10), 0);
    EXPECT_EQ(g.color(), 15);
    EXPECT_EQ(g.line_thickness(), 1);
    EXPECT_EQ(g.horizontal_anchor(), HorizontalAnchor::left);
    EXPECT_EQ(g.vertical_anchor(), VerticalAnchor::top);
    EXPECT_EQ(g.background(), 0);
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 479);
    closegraph();
}

TEST(GraphicsCalls, JustifyCodesMapToAnchors) {
    testing_support::use_keys("");
    const struct {
        int h, v;
        HorizontalAnchor ha;
        VerticalAnchor va;
    } cases[] = {
        {0, 2, HorizontalAnchor::left, VerticalAnchor::top},
        {1, 1, HorizontalAnchor::centre, VerticalAnchor::centre},
        {2, 0, HorizontalAnchor::right, VerticalAnchor::bottom},
    };
    for (const auto& c : cases) {
        settextjustify(c.h, c.v);
        EXPECT_EQ(graphics_screen().horizontal_anchor(), c.ha);
        EXPECT_EQ(graphics_screen().vertical_anchor(), c.va);
    }
}

TEST(StandardOutput, HandsTheScreenBackBeforePrinting) {
    auto& display = testing_support::use_keys("");
    ::testing::internal::CaptureStdout();
    platform::puts("73");
    platform::printf("%s!", "de");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "73\nde!");
    EXPECT_EQ(display.releases, 1);
}

TEST(Title, NamesTheScreenThenEachStatusAfterABar) {
    auto& display = testing_support::use_keys("");
    set_screen_title("");
    EXPECT_EQ(display.title, "Talvoren");
    set_screen_title("main menu");
    EXPECT_EQ(display.title, "Talvoren: main menu");
    set_title_status("rotator", "rotator 79\xc2\xb0");
    EXPECT_EQ(display.title, "Talvoren: main menu | rotator 79\xc2\xb0");
    set_screen_title("W1 Boston, MA, 79\xc2\xb0, 2483 mi");
    EXPECT_EQ(display.title, "Talvoren: W1 Boston, MA, 79\xc2\xb0, 2483 mi | rotator 79\xc2\xb0");
    set_title_status("rotator", "");
    EXPECT_EQ(screen_title(), "Talvoren: W1 Boston, MA, 79\xc2\xb0, 2483 mi");
    set_screen_title("");
}

TEST(Title, PartsComeInTheirOwnOrderWhateverOrderTheyAreSetIn) {
    auto& display = testing_support::use_keys("");
    set_screen_title("JA1 Tokyo, Japan, 301\xc2\xb0, 4779 mi");
    set_title_status("greyline", "grey line");
    set_title_status("follow", "following WSJT-X: JA1ABC");
    set_title_status("rotator", "rotator: LP 121\xc2\xb0 turning");
    set_title_status("cty", "cty.dat damaged (line 3), full callsigns off");
    EXPECT_EQ(display.title,
              "Talvoren: JA1 Tokyo, Japan, 301\xc2\xb0, 4779 mi | cty.dat damaged (line 3), "
              "full callsigns off | rotator: LP 121\xc2\xb0 turning | following WSJT-X: JA1ABC | "
              "grey line");
    set_title_status(TitlePart::country_file, "");
    set_title_status(TitlePart::follower, "");
    EXPECT_EQ(title_status(), "rotator: LP 121\xc2\xb0 turning | grey line");
    // A name no part has sets nothing.
    set_title_status("clock", "12:00");
    EXPECT_EQ(title_status(), "rotator: LP 121\xc2\xb0 turning | grey line");
    set_title_status(TitlePart::rotator, "");
    set_title_status(TitlePart::grey_line, "");
    EXPECT_EQ(display.title, "Talvoren: JA1 Tokyo, Japan, 301\xc2\xb0, 4779 mi");
    set_screen_title("");
}

TEST(StatusLine, TheDisplayIsToldTheTitlesPartsOnlyWhileAskedFor) {
    auto& display = testing_support::use_keys("");
    set_screen_title("main menu");
    set_title_status(TitlePart::rotator, "rotator: at 79\xc2\xb0");
    EXPECT_EQ(display.status_line_sets, 0);
    show_status_line(true);
    EXPECT_EQ(display.status_line, "rotator: at 79\xc2\xb0");
    set_title_status(TitlePart::follower, "following WSJT-X: JA1ABC");
    EXPECT_EQ(display.status_line, "rotator: at 79\xc2\xb0 | following WSJT-X: JA1ABC");
    // The screen's name is the title's alone.
    set_screen_title("W1 Boston, MA, 79\xc2\xb0, 2483 mi");
    EXPECT_EQ(display.status_line, "rotator: at 79\xc2\xb0 | following WSJT-X: JA1ABC");
    show_status_line(false);
    EXPECT_EQ(display.status_line, "");
    const int sets = display.status_line_sets;
    set_title_status(TitlePart::follower, "");
    set_title_status(TitlePart::rotator, "");
    set_screen_title("");
    EXPECT_EQ(display.status_line_sets, sets);
}

TEST(PathKeys, GoToTheDisplayInUseAndToOneInstalledLater) {
    auto& first = testing_support::use_keys("");
    EXPECT_EQ(first.path_key_sets, 0);
    std::vector<PathKey> pressed;
    take_path_keys([&](PathKey key) { pressed.push_back(key); });
    ASSERT_TRUE(first.path_keys);
    first.path_keys(PathKey::long_path);
    auto& later = testing_support::use_keys("");
    ASSERT_TRUE(later.path_keys);
    later.path_keys(PathKey::short_path);
    EXPECT_EQ(pressed, (std::vector<PathKey>{PathKey::long_path, PathKey::short_path}));
    take_path_keys({});
    EXPECT_FALSE(later.path_keys);
}

// Waits for a key as a real display does, blocked until a key is pressed or it is woken;
// a wake runs the handler on the waiting thread and goes on waiting.
class WakeableDisplay : public Display {
  public:
    void present(ScreenMode, const TextConsole&, const GraphicsSurface&) override {}
    Key wait_key() override {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        changed_.notify_all();
        for (;;) {
            changed_.wait(lock, [&] { return woken_ || pressed_; });
            if (pressed_) {
                pressed_ = false;
                return Key::plain('k');
            }
            woken_ = false;
            lock.unlock();
            handler_();
            lock.lock();
            titles_in_wait_.push_back(title_);
            changed_.notify_all();
        }
    }
    void set_title(const std::string& title) override {
        const std::lock_guard lock(mutex_);
        title_ = title;
    }
    void on_wake(std::function<void()> handler) override { handler_ = std::move(handler); }
    void wake() override {
        const std::lock_guard lock(mutex_);
        woken_ = true;
        changed_.notify_all();
    }

    // From another thread: whether wait_key has been entered within a generous while.
    bool wait_until_waiting() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return waiting_; });
    }
    // From another thread: waits until a wake has shown `title`, then presses a key.
    bool press_once_shown(const std::string& title) {
        std::unique_lock lock(mutex_);
        const bool shown = changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            return !titles_in_wait_.empty() && titles_in_wait_.back() == title;
        });
        pressed_ = true;
        changed_.notify_all();
        return shown;
    }
    std::vector<std::string> titles_in_wait() {
        const std::lock_guard lock(mutex_);
        return titles_in_wait_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waiting_ = false;
    bool woken_ = false;
    bool pressed_ = false;
    std::function<void()> handler_;
    std::string title_;
    std::vector<std::string> titles_in_wait_;
};

TEST(Title, StatusPostedFromAnotherThreadShowsWhileTheDisplayWaits) {
    auto owned = std::make_unique<WakeableDisplay>();
    WakeableDisplay& display = *owned;
    use_display(std::move(owned));
    set_screen_title("W1 Boston, MA, 79\xc2\xb0, 2483 mi");
    const std::string expected =
        "Talvoren: W1 Boston, MA, 79\xc2\xb0, 2483 mi | rotator: at 79\xc2\xb0";
    bool shown = false;
    std::thread rotator([&] {
        // Posted once the display waits: only the wake can bring it to the title.
        EXPECT_TRUE(display.wait_until_waiting());
        post_title_status("rotator", "rotator: at 79\xc2\xb0");
        shown = display.press_once_shown(expected);
    });
    // Only the key pressed comes back; the status showed before it, from this thread.
    EXPECT_EQ(read_key(), Key::plain('k'));
    rotator.join();
    EXPECT_TRUE(shown);
    EXPECT_EQ(display.titles_in_wait(), std::vector<std::string>{expected});
    EXPECT_EQ(screen_title(), expected);
    set_title_status("rotator", "");
    set_screen_title("");
}

}  // namespace
