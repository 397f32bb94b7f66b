// The rotator's own thread against a scripted device: only the newest bearing is commanded,
// a slow or hanging device never holds up the caller, failures are retried with growing
// pauses, and the position read back ends the turn.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rotator/link.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using rotator::Device;
using rotator::Limits;
using rotator::Link;
using rotator::Position;

// What the device does and what it was asked, shared with the test.
struct Script {
    std::mutex mutex;
    std::condition_variable changed;
    // Device behaviour.
    int open_failures = 0;  // this many opens fail first
    bool open_permanent = false;
    bool hold_make = false;  // the device is made once released
    bool hold_open = false;  // open waits until released
    bool hold_set = false;   // set_position waits until released
    Limits limits{0, 360, 0, 0};
    Position at{0, 0};
    double step_deg = 1000;    // each position read moves this far towards the target
    double stuck_at_deg = -1;  // the rotator stops here on its way, when >= 0
    // What happened.
    std::vector<Clock::time_point> opens;
    std::vector<Position> commands;
    std::vector<std::string> statuses;
    bool closed = false;
    bool destroyed = false;

    template <class Predicate>
    bool wait(Predicate done, std::chrono::milliseconds span = 5000ms) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, span, done);
    }
    void release_make() {
        std::lock_guard lock(mutex);
        hold_make = false;
        changed.notify_all();
    }
    void release() {
        std::lock_guard lock(mutex);
        hold_open = false;
        hold_set = false;
        changed.notify_all();
    }
    bool said(const std::string& status) {
        for (const std::string& s : statuses) {
            if (s == status) {
                return true;
            }
        }
        return false;
    }
};

class ScriptedDevice final : public Device {
  public:
    explicit ScriptedDevice(std::shared_ptr<Script> script) : script_(std::move(script)) {}
    ~ScriptedDevice() override {
        std::lock_guard lock(script_->mutex);
        script_->destroyed = true;
        script_->changed.notify_all();
    }

    std::string open(const rotator::DeviceSetting&, bool* permanent) override {
        std::unique_lock lock(script_->mutex);
        script_->opens.push_back(Clock::now());
        script_->changed.notify_all();
        script_->changed.wait(lock, [&] { return !script_->hold_open; });
        if (script_->open_failures > 0) {
            --script_->open_failures;
            *permanent = script_->open_permanent;
            return script_->open_permanent ? "no rotator model 9999" : "Connection refused";
        }
        script_->closed = false;
        return {};
    }
    Limits limits() const override {
        std::lock_guard lock(script_->mutex);
        return script_->limits;
    }
    std::string get_position(Position* at) override {
        std::lock_guard lock(script_->mutex);
        if (!script_->commands.empty()) {
            const double target = script_->commands.back().azimuth;
            double& az = script_->at.azimuth;
            az = az < target ? std::min(az + script_->step_deg, target)
                             : std::max(az - script_->step_deg, target);
            if (script_->stuck_at_deg >= 0 &&
                std::abs(az - script_->stuck_at_deg) <= script_->step_deg) {
                az = script_->stuck_at_deg;
            }
        }
        *at = script_->at;
        return {};
    }
    std::string set_position(Position to) override {
        std::unique_lock lock(script_->mutex);
        script_->commands.push_back(to);
        script_->changed.notify_all();
        script_->changed.wait(lock, [&] { return !script_->hold_set; });
        return {};
    }
    void close() override {
        std::lock_guard lock(script_->mutex);
        script_->closed = true;
        script_->changed.notify_all();
    }

  private:
    std::shared_ptr<Script> script_;
};

constexpr rotator::Timing kFast{10ms, 40ms, 5ms, 3};

std::unique_ptr<Link> make_link(const std::shared_ptr<Script>& script,
                                rotator::Timing timing = kFast, rotator::Antenna antenna = {}) {
    return std::make_unique<Link>(
        rotator::DeviceSetting{2, "127.0.0.1:4533", 0, {}},
        [script](std::string*) {
            std::unique_lock lock(script->mutex);
            script->changed.wait(lock, [&] { return !script->hold_make; });
            return std::make_unique<ScriptedDevice>(script);
        },
        [script](const std::string& status) {
            std::lock_guard lock(script->mutex);
            script->statuses.push_back(status);
            script->changed.notify_all();
        },
        timing, antenna);
}

TEST(RotatorLink, OnlyTheNewestBearingIsCommandedWhileTheDeviceIsBusy) {
    auto script = std::make_shared<Script>();
    script->hold_set = true;
    auto link = make_link(script);
    link->point(10);
    ASSERT_TRUE(script->wait([&] { return script->commands.size() == 1; }));
    // The device is stuck in the first command; the caller is not.
    for (const double bearing : {20.0, 30.0, 40.0}) {
        link->point(bearing);
    }
    script->release();
    ASSERT_TRUE(script->wait([&] { return script->said("rotator: at 40\u00b0"); }));
    std::lock_guard lock(script->mutex);
    ASSERT_EQ(script->commands.size(), 2u);
    EXPECT_EQ(script->commands[0].azimuth, 10);
    EXPECT_EQ(script->commands[1].azimuth, 40);
}

TEST(RotatorLink, StatusesFollowTheTurn) {
    auto script = std::make_shared<Script>();
    script->step_deg = 20;
    auto link = make_link(script);
    ASSERT_TRUE(script->wait([&] { return script->said("rotator: at 0\u00b0"); }));
    link->point(79.4);
    ASSERT_TRUE(script->wait([&] { return script->said("rotator: at 79\u00b0"); }));
    EXPECT_EQ(link->stop(1000ms), "");
    std::lock_guard lock(script->mutex);
    const std::vector<std::string> expected = {
        "rotator: at 0\u00b0", "rotator: turning to 79\u00b0", "rotator: at 79\u00b0"};
    EXPECT_EQ(script->statuses, expected);
    EXPECT_TRUE(script->closed);
}

TEST(RotatorStatus, APathPickedByTheUserIsNamed) {
    struct Row {
        rotator::Path path;
        double deg;
        const char* turning;
        const char* at;
    };
    const Row rows[] = {
        {rotator::Path::unnamed, 79.4, "rotator: turning to 79\u00b0", "rotator: at 79\u00b0"},
        {rotator::Path::long_path, 120.6, "rotator: LP 121\u00b0 turning",
         "rotator: LP at 121\u00b0"},
        {rotator::Path::short_path, 300.6, "rotator: SP 301\u00b0 turning",
         "rotator: SP at 301\u00b0"},
        // An azimuth past north (an overlap rotator) is said as the bearing it points to.
        {rotator::Path::long_path, 0.2, "rotator: LP 0\u00b0 turning", "rotator: LP at 0\u00b0"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(rotator::turning_text(row.deg, row.path), row.turning);
        EXPECT_EQ(rotator::at_text(row.deg, row.path), row.at);
    }
    EXPECT_EQ(rotator::at_text(360.2, rotator::Path::long_path), "rotator: LP at 0\u00b0");
}

TEST(RotatorLink, EachTurnIsSaidWithThePathItWasAskedFor) {
    auto script = std::make_shared<Script>();
    auto link = make_link(script);
    ASSERT_TRUE(script->wait([&] { return script->said("rotator: at 0\u00b0"); }));
    link->point(120.6, rotator::Path::long_path);
    ASSERT_TRUE(script->wait([&] { return script->said("rotator: LP at 121\u00b0"); }));
    link->point(300.6, rotator::Path::short_path);
    ASSERT_TRUE(script->wait([&] { return script->said("rotator: SP at 301\u00b0"); }));
    link->point(79);
    ASSERT_TRUE(script->wait([&] { return script->said("rotator: at 79\u00b0"); }));
    EXPECT_EQ(link->stop(1000ms), "");
    std::lock_guard lock(script->mutex);
    const std::vector<std::string> expected = {
        "rotator: at 0\u00b0",      "rotator: LP 121\u00b0 turning",
        "rotator: LP at 121\u00b0", "rotator: SP 301\u00b0 turning",
        "rotator: SP at 301\u00b0", "rotator: turning to 79\u00b0",
        "rotator: at 79\u00b0"};
    EXPECT_EQ(script->statuses, expected);
    ASSERT_EQ(script->commands.size(), 3u);
    EXPECT_DOUBLE_EQ(script->commands[0].azimuth, 120.6);
    EXPECT_DOUBLE_EQ(script->commands[1].azimuth, 300.6);
}

TEST(RotatorLink, ARotatorThatStopsShortIsAtWhereItStopped) {
    auto script = std::make_shared<Script>();
    script->step_deg = 5;
    script->stuck_at_deg = 70;
    auto link = make_link(script);
    link->point(79);
    ASSERT_TRUE(script->wait([&] { return script->said("rotator: at 70\u00b0"); }));
}

TEST(RotatorLink, TheRangeAndTheElevationComeFromTheRotator) {
    auto script = std::make_shared<Script>();
    script->limits = {0, 450, 0, 90};
    script->at = {400, 30};
    auto link = make_link(script);
    link->point(30);
    ASSERT_TRUE(script->wait([&] { return !script->commands.empty(); }));
    std::lock_guard lock(script->mutex);
    EXPECT_EQ(script->commands[0].azimuth, 390);   // on past 360, the shorter way
    EXPECT_EQ(script->commands[0].elevation, 30);  // the elevation it has
}

TEST(RotatorLink, WithoutAnElevationAxisTheElevationIsZero) {
    auto script = std::make_shared<Script>();
    script->limits = {-180, 180, 0, 0};
    script->at = {10, 45};
    auto link = make_link(script);
    link->point(270);
    ASSERT_TRUE(script->wait([&] { return !script->commands.empty(); }));
    std::lock_guard lock(script->mutex);
    EXPECT_EQ(script->commands[0].azimuth, -90);
    EXPECT_EQ(script->commands[0].elevation, 0);
}

TEST(RotatorLink, AnAntennaAtAnAngleIsTurnedToTheBearingAndSaysItsOwn) {
    // Mounted 30 degrees clockwise of the reading: the rotator at 0 has it at 30, and 79 is
    // commanded as 49.
    auto script = std::make_shared<Script>();
    script->step_deg = 20;
    auto link = make_link(script, kFast, {30, false});
    ASSERT_TRUE(script->wait([&] { return script->said("rotator: at 30\u00b0"); }));
    link->point(79);
    ASSERT_TRUE(script->wait([&] { return script->said("rotator: at 79\u00b0"); }));
    EXPECT_EQ(link->stop(1000ms), "");
    std::lock_guard lock(script->mutex);
    ASSERT_EQ(script->commands.size(), 1u);
    EXPECT_EQ(script->commands[0].azimuth, 49);
    const std::vector<std::string> expected = {
        "rotator: at 30\u00b0", "rotator: turning to 79\u00b0", "rotator: at 79\u00b0"};
    EXPECT_EQ(script->statuses, expected);
}

TEST(RotatorLink, AnAntennaThatWorksBothWaysTakesTheShorterTurnForEitherPath) {
    // Standing at 250: 79 and its reciprocal 259 both turn to 259, and each is said as asked.
    auto script = std::make_shared<Script>();
    script->at = {250, 0};
    auto link = make_link(script, kFast, {0, true});
    ASSERT_TRUE(script->wait([&] { return script->said("rotator: at 250\u00b0"); }));
    link->point(79);
    ASSERT_TRUE(script->wait([&] { return script->said("rotator: at 79\u00b0"); }));
    link->point(259);
    ASSERT_TRUE(script->wait([&] { return script->said("rotator: at 259\u00b0"); }));
    std::lock_guard lock(script->mutex);
    ASSERT_EQ(script->commands.size(), 2u);
    EXPECT_EQ(script->commands[0].azimuth, 259);
    EXPECT_EQ(script->commands[1].azimuth, 259);
}

TEST(RotatorLink, FailuresAreRetriedWithGrowingPausesAndTheBearingStillTurnedTo) {
    auto script = std::make_shared<Script>();
    script->open_failures = 4;
    auto link = make_link(script);
    link->point(120);
    ASSERT_TRUE(script->wait([&] { return script->said("rotator: at 120\u00b0"); }));
    EXPECT_EQ(link->stop(1000ms), "Connection refused");  // it failed during the run
    std::lock_guard lock(script->mutex);
    ASSERT_EQ(script->opens.size(), 5u);
    // Pauses of 10, 20, 40 and 40 ms (the longest).
    const std::chrono::milliseconds least[] = {10ms, 20ms, 40ms, 40ms};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_GE(script->opens[i + 1] - script->opens[i], least[i]) << "pause " << i;
    }
    // The same failure again says nothing new.
    const std::vector<std::string> expected = {"rotator: not reachable (Connection refused)",
                                               "rotator: turning to 120\u00b0",
                                               "rotator: at 120\u00b0"};
    EXPECT_EQ(script->statuses, expected);
}

TEST(RotatorLink, AFailureRetryingCannotMendIsSaidOnceAndNotRetried) {
    auto script = std::make_shared<Script>();
    script->open_failures = 1;
    script->open_permanent = true;
    auto link = make_link(script);
    ASSERT_TRUE(script->wait([&] { return !script->statuses.empty(); }));
    link->point(10);
    EXPECT_EQ(link->stop(1000ms), "no rotator model 9999");
    std::lock_guard lock(script->mutex);
    EXPECT_EQ(script->opens.size(), 1u);
    EXPECT_TRUE(script->commands.empty());
    EXPECT_EQ(script->statuses,
              std::vector<std::string>{"rotator: not reachable (no rotator model 9999)"});
}

TEST(RotatorLink, ABearingShownJustBeforeLeavingIsStillSent) {
    auto script = std::make_shared<Script>();
    script->hold_open = true;
    auto link = make_link(script);
    ASSERT_TRUE(script->wait([&] { return !script->opens.empty(); }));
    link->point(79);
    std::thread release([&] {
        std::this_thread::sleep_for(20ms);
        script->release();
    });
    link->stop(5000ms);
    release.join();
    std::lock_guard lock(script->mutex);
    ASSERT_EQ(script->commands.size(), 1u);
    EXPECT_EQ(script->commands[0].azimuth, 79);
    EXPECT_TRUE(script->closed);
    // Nothing is said once the program is leaving.
    EXPECT_TRUE(script->statuses.empty());
}

// Lets the device be made 20 ms from now, when the test is leaving.
std::thread release_make_soon(const std::shared_ptr<Script>& script) {
    return std::thread([script] {
        std::this_thread::sleep_for(20ms);
        script->release_make();
    });
}

// Leaving before the device is even made: it is opened then, for the bearing still waiting.
TEST(RotatorLink, ABearingPointedBeforeTheDeviceIsReadyIsSentWhenLeaving) {
    const struct {
        int open_failures;
        std::size_t commands;
        const char* failure;  // stop()'s answer
    } cases[] = {{0, 1, ""}, {1, 0, "Connection refused"}};
    for (const auto& c : cases) {
        auto script = std::make_shared<Script>();
        script->hold_make = true;
        script->open_failures = c.open_failures;
        auto link = make_link(script);
        link->point(79);
        std::thread release = release_make_soon(script);
        bool left_behind = true;
        EXPECT_EQ(link->stop(5000ms, &left_behind), c.failure);
        release.join();
        EXPECT_FALSE(left_behind);
        std::lock_guard lock(script->mutex);
        EXPECT_EQ(script->opens.size(), 1u);
        ASSERT_EQ(script->commands.size(), c.commands) << c.failure;
        if (c.commands > 0) {
            EXPECT_EQ(script->commands[0].azimuth, 79);
        }
        EXPECT_TRUE(script->statuses.empty());  // nothing is said once leaving
    }
}

TEST(RotatorLink, ACallThatBeginsWhileLeavingAndHangsEndsTheWaitAfterTheStuckTime) {
    auto script = std::make_shared<Script>();
    script->hold_make = true;
    script->hold_open = true;
    auto link = make_link(script);
    link->point(79);
    std::thread release = release_make_soon(script);
    bool left_behind = false;
    const Clock::time_point before = Clock::now();
    link->stop(5000ms, &left_behind);
    const auto took = Clock::now() - before;
    release.join();
    EXPECT_TRUE(left_behind);
    EXPECT_LT(took, 2500ms);  // the open hangs 150 ms past its start, not the 5 s asked
    link.reset();
    script->release();
    ASSERT_TRUE(script->wait([&] { return script->destroyed; }));
}

TEST(RotatorLink, AHangingDeviceHoldsUpNeitherThePointNorTheEnd) {
    auto script = std::make_shared<Script>();
    script->hold_open = true;
    auto link = make_link(script);
    ASSERT_TRUE(script->wait([&] { return !script->opens.empty(); }));
    link->point(200);  // returns although the device has not answered
    const Clock::time_point before = Clock::now();
    EXPECT_EQ(link->stop(50ms), "");
    const auto took = Clock::now() - before;
    link.reset();
    EXPECT_LT(took, 2000ms);  // 50 ms asked; a join would wait until the release below
    // The thread left behind ends once the device answers, and says nothing more.
    script->release();
    ASSERT_TRUE(script->wait([&] { return script->destroyed; }));
    std::lock_guard lock(script->mutex);
    EXPECT_TRUE(script->statuses.empty());
}

}  // namespace
