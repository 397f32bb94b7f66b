// The rotator thread with the real Hamlib module against real peers on 127.0.0.1: Hamlib's
// rotctld with its dummy rotator, a refused port, a listener that never answers, peers that
// send without end or a position that is no number, and a rotctld killed in the middle of a
// session.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "rotator/link.h"
#include "rotator/module_device.h"
#include "rotator/setting.h"
#include "support/rotator_peers.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace testing_support;

// The statuses a link reports, in order.
class Statuses {
  public:
    void add(const std::string& status) {
        std::lock_guard lock(mutex_);
        said_.push_back(status);
        changed_.notify_all();
    }
    // Waits until `status` has been said; false after `span`.
    bool wait_for(const std::string& status, std::chrono::milliseconds span) {
        return !first_of(span, [&](const std::string& s) { return s == status; }).empty();
    }
    // Waits for the first status that begins with `lead`; empty after `span`.
    std::string first_beginning(const std::string& lead, std::chrono::milliseconds span) {
        return first_of(span, [&](const std::string& s) { return s.starts_with(lead); });
    }
    std::string all() {
        std::lock_guard lock(mutex_);
        std::string text;
        for (const std::string& s : said_) {
            text += s + "\n";
        }
        return text;
    }

  private:
    template <class Match>
    std::string first_of(std::chrono::milliseconds span, Match match) {
        std::unique_lock lock(mutex_);
        std::string found;
        changed_.wait_for(lock, span, [&] {
            for (const std::string& s : said_) {
                if (match(s)) {
                    found = s;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> said_;
};

std::unique_ptr<rotator::Link> hamlib_link(const std::string& setting, Statuses* statuses,
                                           rotator::Timing timing = {},
                                           rotator::Antenna antenna = {}) {
    rotator::ParsedSetting parsed = rotator::parse_setting(setting);
    EXPECT_TRUE(parsed.device) << parsed.error;
    return std::make_unique<rotator::Link>(
        *parsed.device,
        [](std::string* error) {
            return rotator::load_module_device(TALVOREN_ROTATOR_MODULE, error);
        },
        [statuses](const std::string& status) { statuses->add(status); }, timing, antenna);
}

// How long a call into the link took.
template <class Call>
std::chrono::milliseconds timed(Call call) {
    const Clock::time_point start = Clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

TEST(HamlibRotator, TheDummyRotatorTurnsToTheBearingAndSaysSo) {
    Rotctld rotctld(free_port());
    Statuses statuses;
    auto link = hamlib_link("-m 2 -r " + rotctld.address(), &statuses, {1000ms, 30000ms, 200ms, 4});
    ASSERT_TRUE(statuses.wait_for("rotator: at 0\u00b0", 10s)) << statuses.all();
    link->point(200);
    link->point(79.2);
    // The dummy turns 6 degrees a second: 13 s to 79 degrees.
    ASSERT_TRUE(statuses.wait_for("rotator: at 79\u00b0", 60s)) << statuses.all();
    EXPECT_NEAR(rotctld.azimuth(), 79.2, 0.5);
    EXPECT_EQ(link->stop(2000ms), "");
}

TEST(HamlibRotator, TheDummyTurnsForTheAntennaAsMounted) {
    // From 0. Mounted 30 degrees clockwise of the reading: the antenna is at 30, and 40 is
    // the dummy's 10. Working both ways: 190 is -170 or 190 on the dummy's -180..450, its
    // reciprocal 10, so the dummy turns 10 degrees, not 170, and the reciprocal asked next
    // needs no turn.
    const struct {
        rotator::Antenna antenna;
        const char* first_status;
        std::vector<int> bearings_deg;
    } cases[] = {
        {{30, false}, "rotator: at 30\u00b0", {40}},
        {{0, true}, "rotator: at 0\u00b0", {190, 10}},
    };
    for (const auto& c : cases) {
        Rotctld rotctld(free_port());
        Statuses statuses;
        auto link = hamlib_link("-m 2 -r " + rotctld.address(), &statuses,
                                {1000ms, 30000ms, 200ms, 4}, c.antenna);
        ASSERT_TRUE(statuses.wait_for(c.first_status, 10s)) << statuses.all();
        for (const int bearing : c.bearings_deg) {
            link->point(bearing);
            ASSERT_TRUE(statuses.wait_for("rotator: at " + std::to_string(bearing) + "\u00b0", 30s))
                << statuses.all();
            EXPECT_NEAR(rotctld.azimuth(), 10, 0.5) << "for " << bearing;
        }
        EXPECT_EQ(link->stop(2000ms), "");
    }
}

TEST(HamlibRotator, ARefusedPortIsNotReachable) {
    RefusedPort refused;
    Statuses statuses;
    auto link = hamlib_link("-m 2 -r " + refused.address(), &statuses);
    EXPECT_LT(timed([&] { link->point(79); }), 50ms);
    ASSERT_TRUE(statuses.wait_for("rotator: not reachable (Connection refused)", 10s))
        << statuses.all();
    EXPECT_EQ(link->stop(2000ms), "Connection refused");
}

TEST(HamlibRotator, AListenerThatNeverAnswersHoldsUpNothing) {
    SilentListener silent;
    Statuses statuses;
    auto link = hamlib_link("-m 2 -r " + silent.address(), &statuses);
    // Hamlib waits 2 s for an answer, three times over; the caller does not.
    for (const double bearing : {10.0, 20.0, 30.0}) {
        EXPECT_LT(timed([&] { link->point(bearing); }), 50ms);
    }
    ASSERT_TRUE(statuses.wait_for("rotator: not reachable (Communication timed out)", 30s))
        << statuses.all();
    link->point(40);
    // Leaving while Hamlib waits on the silent peer again takes the time asked, not Hamlib's.
    EXPECT_LT(timed([&] { link->stop(100ms); }), 1000ms);
}

// The processor time this process has used.
std::chrono::microseconds processor_time() {
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return std::chrono::seconds(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           std::chrono::microseconds(use.ru_utime.tv_usec + use.ru_stime.tv_usec);
}

TEST(HamlibRotator, APeerThatSendsWithoutEndIsNotReachableAndCostsNoProcessor) {
    // Hamlib reads what waits before each command, all of it, and then at most 63 bytes for
    // an answer's line: a try may also end on a wrong answer, before the flood is seen.
    const std::string flood = "rotator: not reachable (endless answer)";
    const std::string wrong = "rotator: not reachable (Protocol error)";
    const struct {
        const char* what;
        const char* text;
        std::vector<std::string> said;
    } peers[] = {
        {"lines without end", "y\n", {flood, wrong}},
        {"one line without end", "y", {flood, wrong}},
        {"a state dump without end", "1\n", {flood}},  // Hamlib's open reads until "done"
    };
    for (const auto& peer : peers) {
        StreamingPeer streaming(peer.text, 60s);
        Statuses statuses;
        auto link = hamlib_link("-m 2 -r " + streaming.address(), &statuses);
        link->point(79);
        const std::string said = statuses.first_beginning("rotator: not reachable (", 10s);
        if (std::find(peer.said.begin(), peer.said.end(), said) == peer.said.end()) {
            ADD_FAILURE() << peer.what << ": " << statuses.all();
            continue;
        }
        // Retried with growing pauses, and each try ends as soon as the flood is seen.
        const Clock::time_point start = Clock::now();
        const std::chrono::microseconds used_before = processor_time();
        std::this_thread::sleep_for(3s);
        const auto used = processor_time() - used_before;
        const auto wall =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        EXPECT_LT(used * 20, wall) << peer.what << ": " << used.count()
                                   << " us of processor time in " << wall.count() << " us";
        link->stop(2000ms);
    }
}

TEST(HamlibRotator, APeerThatTricklesWithoutEndIsNotReachable) {
    // A byte at a time, each well within Hamlib's own wait for the next one.
    StreamingPeer peer("y", 60s, 400ms);
    Statuses statuses;
    auto link = hamlib_link("-m 2 -r " + peer.address(), &statuses);
    ASSERT_TRUE(statuses.wait_for("rotator: not reachable (no answer in 5 s)", 15s))
        << statuses.all();
    EXPECT_EQ(link->stop(2000ms), "no answer in 5 s");
}

TEST(HamlibRotator, ARotctldKilledInTheSessionIsNotReachableThenFoundAgain) {
    const int port = free_port();
    auto rotctld = std::make_unique<Rotctld>(port);
    Statuses statuses;
    auto link = hamlib_link("-m 2 -r 127.0.0.1:" + std::to_string(port), &statuses,
                            {100ms, 400ms, 200ms, 4});
    ASSERT_TRUE(statuses.wait_for("rotator: at 0\u00b0", 10s)) << statuses.all();
    rotctld.reset();
    link->point(12);
    ASSERT_TRUE(statuses.wait_for("rotator: not reachable (Connection refused)", 20s))
        << statuses.all();
    // Back on the same port: the link finds it on a retry and turns to the bearing.
    rotctld = std::make_unique<Rotctld>(port);
    ASSERT_TRUE(statuses.wait_for("rotator: at 12\u00b0", 30s)) << statuses.all();
    EXPECT_NEAR(rotctld->azimuth(), 12, 0.5);
    EXPECT_EQ(link->stop(2000ms), "Connection refused");
}

TEST(HamlibRotator, APositionThatIsNoNumberIsAWrongAnswer) {
    // rotctld's answers, with an azimuth or an elevation Hamlib reads as not a number or as
    // infinite.
    for (const char* position : {"nan\nnan\n", "0\n-nan\n", "inf\n0\n"}) {
        AnsweringPeer peer(position, 60s);
        Statuses statuses;
        auto link = hamlib_link("-m 2 -r " + peer.address(), &statuses);
        EXPECT_EQ(statuses.first_beginning("rotator: ", 10s),
                  "rotator: not reachable (Protocol error)")
            << position << statuses.all();
        EXPECT_EQ(link->stop(2000ms), "Protocol error") << position;
    }
}

TEST(HamlibRotator, ASettingHamlibCannotTakeIsSaid) {
    const std::pair<const char*, const char*> cases[] = {
        {"-m 9999", "no rotator model 9999"},
        {"-m 1 -C no_such_thing=1", "no parameter no_such_thing"},
    };
    for (const auto& [setting, reason] : cases) {
        Statuses statuses;
        auto link = hamlib_link(setting, &statuses);
        ASSERT_TRUE(statuses.wait_for(std::string("rotator: not reachable (") + reason + ")", 10s))
            << setting << ": " << statuses.all();
        EXPECT_EQ(link->stop(2000ms), reason) << setting;
    }
}

}  // namespace
