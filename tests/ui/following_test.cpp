// The station followed handed to the menu's callsign search: only on the menu and on a
// result screen waiting for its key, the newest pending one, a key pressed first; the map
// it gives is the one typing its call gives.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "map/map_screen.h"
#include "platform/graphics.h"
#include "platform/headless/headless_display.h"
#include "platform/screen.h"
#include "support/records.h"
#include "support/search_table.h"
#include "support/temp_dir.h"
#include "ui/destination_search.h"
#include "ui/following.h"
#include "ui/state.h"

namespace {

using testing_support::at;
using testing_support::record;

// A feed whose stations the test hands in, as WSJT-X's settled ones come.
class FakeSource : public FollowSource {
  public:
    FakeSource() {
        std::array<int, 2> fds{};
        if (::pipe(fds.data()) == 0) {
            read_ = fds[0];
            write_ = fds[1];
        }
    }
    ~FakeSource() override {
        ::close(read_);
        ::close(write_);
    }
    std::string label() const override { return "WSJT-X"; }
    pollfd wait_on() const override { return {read_, POLLIN, 0}; }
    follow::Clock::time_point next_due() const override { return follow::Clock::time_point::max(); }
    void poll(follow::Clock::time_point, std::vector<follow::FeedEvent>& events) override {
        std::array<char, 64> drain{};
        if (::read(read_, drain.data(), drain.size()) <= 0) {
            return;
        }
        std::lock_guard lock(mutex_);
        events.insert(events.end(), queued_.begin(), queued_.end());
        queued_.clear();
    }

    // From the test's thread.
    void settle(const char* call) {
        follow::FeedEvent event{};
        event.kind = follow::FeedEventKind::settled;
        testing_support::put(event.station.call, call);
        event.followed = true;
        {
            std::lock_guard lock(mutex_);
            queued_.push_back(event);
        }
        const char byte = 1;
        ASSERT_EQ(::write(write_, &byte, 1), 1);
    }

  private:
    int read_ = -1;
    int write_ = -1;
    std::mutex mutex_;
    std::vector<follow::FeedEvent> queued_;
};

// One step of a session: a key the user presses, or stations that settle while the program
// waits there (the wait then sees the wake as a real display does).
struct Step {
    std::vector<const char*> calls;
    std::string keys;
    bool key_first = false;  // the first key pressed as the stations come: a display gives it
};

struct Frame {
    platform::ScreenMode mode;
    std::string text;
    std::vector<std::uint8_t> graphics;  // the pixels
    std::string title;
};

std::vector<std::uint8_t> pixels_of(const platform::GraphicsSurface& surface) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(platform::kGraphicsWidth * platform::kGraphicsHeight);
    for (int y = 0; y < platform::kGraphicsHeight; ++y) {
        for (int x = 0; x < platform::kGraphicsWidth; ++x) {
            pixels.push_back(static_cast<std::uint8_t>(surface.get_pixel(x, y)));
        }
    }
    return pixels;
}

class FollowDisplay : public platform::Display {
  public:
    FollowDisplay(std::vector<Step> steps, FakeSource* source)
        : steps_(std::move(steps)), source_(source) {}

    void present(platform::ScreenMode mode, const platform::TextConsole& text,
                 const platform::GraphicsSurface& graphics) override {
        mode_ = mode;
        text_ = &text;
        graphics_ = &graphics;
    }
    platform::Key wait_key() override {
        record();
        arrive();
        return next_key();
    }
    std::optional<platform::Key> wait_key_unless(const std::function<bool()>& stop) override {
        record();
        if (stop()) {
            return std::nullopt;
        }
        if (arrive() && !key_first_ && stop()) {
            return std::nullopt;
        }
        return next_key();
    }
    void set_title(const std::string& text) override { title_ = text; }
    void on_wake(std::function<void()> handler) override { on_wake_ = std::move(handler); }
    void wake() override {
        std::lock_guard lock(mutex_);
        woken_ = true;
        woke_.notify_all();
    }

    std::vector<Frame> frames;

  private:
    void record() {
        frames.push_back({mode_, text_ ? text_->dump() : "",
                          graphics_ ? pixels_of(*graphics_) : std::vector<std::uint8_t>{}, title_});
    }
    // At a wait with no keys left the next step begins: its stations settle, each once the
    // display was woken for it, then its keys come. True when a station settled.
    bool arrive() {
        if (keys_.empty() && next_step_ < steps_.size()) {
            const Step& step = steps_[next_step_++];
            keys_ = platform::parse_key_script(step.keys);
            calls_ = step.calls;
            key_first_ = step.key_first;
        }
        if (calls_.empty()) {
            return false;
        }
        for (const char* call : calls_) {
            std::unique_lock lock(mutex_);
            woken_ = false;
            lock.unlock();
            source_->settle(call);
            lock.lock();
            if (!woke_.wait_for(lock, std::chrono::seconds(10), [&] { return woken_; })) {
                throw std::runtime_error("test display: never woken");
            }
            lock.unlock();
            on_wake_();
        }
        calls_.clear();
        return true;
    }
    platform::Key next_key() {
        if (keys_.empty()) {
            throw std::runtime_error("test display: out of keys");
        }
        const platform::Key key = keys_.front();
        keys_.erase(keys_.begin());
        return key;
    }

    std::vector<Step> steps_;
    std::size_t next_step_ = 0;
    std::vector<platform::Key> keys_;
    std::vector<const char*> calls_;
    bool key_first_ = false;
    FakeSource* source_;
    platform::ScreenMode mode_ = platform::ScreenMode::text;
    const platform::TextConsole* text_ = nullptr;
    const platform::GraphicsSurface* graphics_ = nullptr;
    std::string title_;
    std::function<void()> on_wake_;
    std::mutex mutex_;
    std::condition_variable woke_;
    bool woken_ = false;
};

// The main loop over a plain map (the cached one is the same for every station), until the
// steps run out; the frames of every wait for a key.
std::vector<Frame> session(std::vector<Step> steps, bool follow = true) {
    testing_support::start_at_menu("", {at(record("JA1ABC", "Tokyo", "", "Japan"), 35.7, -139.7),
                                        at(record("W1AW", "Newington", "CT", "USA"), 41.7, 72.7),
                                        at(record("W1AX", "Hartford", "CT", "USA"), 41.8, 72.7)});
    qth = at(record("AB1CD", "Seattle", "WA", "USA"), 47.6, 122.3);
    followed_station_due = false;
    auto source = std::make_unique<FakeSource>();
    auto display_owned = std::make_unique<FollowDisplay>(std::move(steps), source.get());
    FollowDisplay& display = *display_owned;
    platform::use_display(std::move(display_owned));
    platform::set_title_status(platform::TitlePart::follower, "");
    if (follow) {
        following_start(std::move(source));
    }
    try {
        for (;;) {
            if (destination_search() == 0) {
                startgrf();
            }
            drawline();
            results();
        }
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "test display: out of keys");
    }
    following_stop();
    platform::closegraph();
    return std::move(display.frames);
}

class Following : public ::testing::Test {
  protected:
    testing_support::TempDir folder;  // no cty.dat
};

const char* kFollowed = " | following WSJT-X: JA1ABC";

// The map the typed call gives, and its title with the follow part.
void expect_map_of_typed(const Frame& followed, const char* typed_keys) {
    const std::vector<Frame> typed = session({{{}, typed_keys}}, false);
    ASSERT_GE(typed.size(), 1u);
    const Frame& map = typed.back();
    ASSERT_EQ(map.mode, platform::ScreenMode::graphics);
    EXPECT_EQ(followed.mode, platform::ScreenMode::graphics);
    EXPECT_TRUE(followed.graphics == map.graphics);
    EXPECT_EQ(followed.title, map.title + kFollowed);
}

TEST_F(Following, OnTheMenuShowsTheMapTypingTheCallGives) {
    const auto frames = session({{{"JA1ABC"}, ""}});
    // The menu, then the map.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].mode, platform::ScreenMode::text);
    expect_map_of_typed(frames[1], "JA1ABC<ENTER>");
}

TEST_F(Following, OnAMapShowsTheNextStationsMapOverTheNextMatchOffered) {
    // W1A offers W1AX next; the station comes first.
    const auto frames = session({{{}, "W1A<ENTER>"}, {{"JA1ABC"}, ""}});
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[4].mode, platform::ScreenMode::graphics);
    expect_map_of_typed(frames[5], "JA1ABC<ENTER>");
}

TEST_F(Following, AfterTheNotFoundMessageShowsTheMap) {
    const auto frames = session({{{}, "Q9<ENTER>"}, {{"JA1ABC"}, ""}});
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_NE(frames[3].text.find("Sorry, Request Not In Data Base!"), std::string::npos);
    expect_map_of_typed(frames[4], "JA1ABC<ENTER>");
}

TEST_F(Following, ACallTheSearchWouldNotFindIsOnlyToldInTheTitle) {
    // On the menu and on a map the screen stays and waits on.
    struct Case {
        std::vector<Step> steps;
        std::size_t waiting;  // the frame of the wait the station came in, then its next
    };
    for (const Case& c :
         {Case{{{{"XYZ1AB"}, "x"}}, 0}, Case{{{{}, "W1AW<ENTER>"}, {{"XYZ1AB"}, "x"}}, 5}}) {
        const auto frames = session(c.steps);
        ASSERT_GT(frames.size(), c.waiting + 1);
        const Frame& waiting = frames[c.waiting];
        const Frame& after = frames[c.waiting + 1];
        EXPECT_EQ(after.mode, waiting.mode) << c.waiting;
        EXPECT_EQ(after.text, waiting.text) << c.waiting;
        EXPECT_TRUE(after.graphics == waiting.graphics) << c.waiting;
        EXPECT_NE(after.title.find(" | following WSJT-X: XYZ1AB not in database"),
                  std::string::npos)
            << after.title;
    }
}

TEST_F(Following, NothingHappensInAFieldAndTheNewestPendingStationShowsAfter) {
    // JA1ABC and then W1AX settle while the user types W1AW: W1AW's map, then W1AX's alone.
    const auto frames = session({{{}, "W1"}, {{"JA1ABC", "W1AX"}, "AW<ENTER>"}});
    ASSERT_EQ(frames.size(), 7u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(frames[static_cast<std::size_t>(k)].mode, platform::ScreenMode::text) << k;
    }
    const std::vector<Frame> w1aw = session({{{}, "W1AW<ENTER>"}}, false);
    EXPECT_TRUE(frames[5].graphics == w1aw.back().graphics);
    const std::vector<Frame> w1ax = session({{{}, "W1AX<ENTER>"}}, false);
    EXPECT_TRUE(frames[6].graphics == w1ax.back().graphics);
    EXPECT_EQ(frames[6].title, w1ax.back().title + " | following WSJT-X: W1AX");
}

TEST_F(Following, AKeyPressedBeforeTheStationIsTakenFirst) {
    // On the map the key (Escape: to the menu) wins; the station is shown from the menu.
    const auto frames = session({{{}, "W1AW<ENTER>"}, {{"JA1ABC"}, "<ESC>", true}});
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_EQ(frames[5].mode, platform::ScreenMode::graphics);
    EXPECT_EQ(frames[6].mode, platform::ScreenMode::text);
    expect_map_of_typed(frames[7], "JA1ABC<ENTER>");
}

}  // namespace
