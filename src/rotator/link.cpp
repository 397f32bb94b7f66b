#include "rotator/link.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "rotator/azimuth.h"
#include "rotator/status.h"

namespace rotator {

using Clock = std::chrono::steady_clock;

// What the program's thread and the link's thread share. The link's thread holds it too, so
// it outlives a Link whose thread was left behind.
struct Link::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<double> target_deg;  // the newest bearing not yet commanded
    Path target_path = Path::unnamed;  // and the path it was asked for by
    bool stopping = false;
    bool finished = false;
    bool connected = false;
    std::string failure;  // the last reason the rotator was not reachable
    Report report;
    std::string said;
    std::optional<Clock::time_point> call_since;  // when the device call under way began

    // Under the lock; a retry that fails as the last one did says nothing new.
    void say(const std::string& status) {
        if (!stopping && status != said) {
            said = status;
            report(status);
        }
    }
};

namespace {

using Shared = Link::Shared;

// An azimuth read back this close to the commanded one counts as arrived.
constexpr double kArrived_deg = 0.5;

class Worker {
  public:
    Worker(std::shared_ptr<Shared> shared, DeviceSetting setting, Timing timing, Antenna antenna)
        : shared_(std::move(shared)),
          setting_(std::move(setting)),
          timing_(timing),
          antenna_(antenna) {}

    void run(const Link::MakeDevice& make_device) {
        std::string error;
        device_ = make_device(&error);
        if (device_ == nullptr) {
            give_up(error);
            return;
        }
        std::chrono::milliseconds pause = timing_.first_retry;
        while (!stopping()) {
            if (!open_) {
                if (must_pause_) {
                    if (wait(pause, false)) {
                        break;
                    }
                    pause = std::min(pause * 2, timing_.last_retry);
                    must_pause_ = false;
                }
                bool permanent = false;
                if (const std::string why = open_device(&permanent); !why.empty()) {
                    if (permanent) {
                        give_up(why);
                        return;
                    }
                    lost(why);
                    continue;
                }
                pause = timing_.first_retry;
                continue;
            }
            if (const std::optional<double> target = take_target()) {
                command(*target);
                continue;
            }
            if (turning_) {
                if (!wait(timing_.poll, true)) {
                    follow();
                }
                continue;
            }
            wait(std::chrono::milliseconds::max(), true);
        }
        // A bearing shown just before leaving is still turned to, on a device opened for it
        // when the run has none open: leaving may come before the first try or between two.
        if (!open_ && pending()) {
            bool permanent = false;
            if (const std::string why = open_device(&permanent); !why.empty()) {
                lost(why);
            }
        }
        if (open_) {
            if (const std::optional<double> target = take_target()) {
                command(*target);
            }
        }
        call([&] { device_->close(); });
        std::lock_guard lock(shared_->mutex);
        shared_->finished = true;
        shared_->changed.notify_all();
    }

  private:
    // A device call, marked so that leaving knows how long it has been under way.
    template <class Call>
    std::invoke_result_t<Call&> call(Call device_call) {
        {
            // Leaving may already wait, with no call under way when it began.
            std::lock_guard lock(shared_->mutex);
            shared_->call_since = Clock::now();
            shared_->changed.notify_all();
        }
        struct Done {
            Shared& shared;
            ~Done() {
                std::lock_guard lock(shared.mutex);
                shared.call_since.reset();
                shared.changed.notify_all();
            }
        } done{*shared_};
        return device_call();
    }

    bool stopping() {
        std::lock_guard lock(shared_->mutex);
        return shared_->stopping;
    }

    // Waits for `span`, for a new target when `for_target`, or for the end; true at the end.
    bool wait(std::chrono::milliseconds span, bool for_target) {
        std::unique_lock lock(shared_->mutex);
        const auto done = [&] { return shared_->stopping || (for_target && shared_->target_deg); };
        if (span == std::chrono::milliseconds::max()) {
            shared_->changed.wait(lock, done);
        } else {
            shared_->changed.wait_for(lock, span, done);
        }
        return shared_->stopping;
    }

    // Opens the device and goes on from where the last connection stopped; the reason when
    // it does not open.
    std::string open_device(bool* permanent) {
        std::string why = call([&] { return device_->open(setting_, permanent); });
        if (why.empty()) {
            open_ = true;
            connected();
        }
        return why;
    }

    // A bearing not yet commanded, or, with no device open, the one to turn to again.
    bool pending() {
        std::lock_guard lock(shared_->mutex);
        return shared_->target_deg || last_target_deg_;
    }

    std::optional<double> take_target() {
        std::lock_guard lock(shared_->mutex);
        if (shared_->target_deg) {
            path_ = shared_->target_path;
        }
        return std::exchange(shared_->target_deg, std::nullopt);
    }

    void say(const std::string& status) {
        std::lock_guard lock(shared_->mutex);
        shared_->say(status);
    }

    // Turns again to the bearing the connection was lost on, unless a newer one waits;
    // with none, says where the rotator stands.
    void connected() {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->connected = true;
            if (!shared_->target_deg) {
                shared_->target_deg = last_target_deg_;
            }
            if (shared_->target_deg) {
                return;
            }
        }
        Position at{};
        if (const std::string why = call([&] { return device_->get_position(&at); });
            !why.empty()) {
            lost(why);
            return;
        }
        say(at_text(antenna_bearing(at.azimuth, antenna_, std::nullopt)));
    }

    void command(double bearing_deg) {
        last_target_deg_ = bearing_deg;
        Position at{};
        const bool known = call([&] { return device_->get_position(&at); }).empty();
        const Limits limits = device_->limits();
        Position to{antenna_azimuth(bearing_deg, antenna_, limits.min_az, limits.max_az,
                                    known ? std::optional<double>(at.azimuth) : std::nullopt),
                    0};
        // A rotator with an elevation axis keeps its elevation.
        if (limits.max_el > limits.min_el) {
            to.elevation = std::clamp(known ? at.elevation : 0.0, limits.min_el, limits.max_el);
        }
        if (const std::string why = call([&] { return device_->set_position(to); }); !why.empty()) {
            lost(why);
            return;
        }
        {
            // A newer bearing, already said by point(), is commanded next.
            std::lock_guard lock(shared_->mutex);
            if (!shared_->target_deg) {
                shared_->say(turning_text(bearing_deg, path_));
            }
        }
        commanded_az_ = to.azimuth;
        turning_ = true;
        still_ = 0;
        last_read_az_.reset();
    }

    // One position read while turning; says "at" once the rotator is there or has stopped.
    void follow() {
        Position at{};
        if (const std::string why = call([&] { return device_->get_position(&at); });
            !why.empty()) {
            lost(why);
            return;
        }
        still_ = last_read_az_ && std::fabs(*last_read_az_ - at.azimuth) < 0.05 ? still_ + 1 : 0;
        last_read_az_ = at.azimuth;
        if (std::fabs(at.azimuth - commanded_az_) <= kArrived_deg ||
            still_ >= timing_.still_polls) {
            turning_ = false;
            // A bidirectional antenna is said to point the way it was turned for.
            say(at_text(antenna_bearing(at.azimuth, antenna_, last_target_deg_), path_));
        }
    }

    void lost(const std::string& why) {
        call([&] { device_->close(); });
        open_ = false;
        turning_ = false;
        must_pause_ = true;
        std::lock_guard lock(shared_->mutex);
        shared_->connected = false;
        shared_->failure = why;
        shared_->say(unreachable_text(why));
    }

    // A failure retrying cannot mend: said once, then the thread only waits for the end.
    void give_up(const std::string& why) {
        std::unique_lock lock(shared_->mutex);
        shared_->failure = why;
        shared_->say(unreachable_text(why));
        shared_->changed.wait(lock, [&] { return shared_->stopping; });
        if (device_) {
            lock.unlock();
            call([&] { device_->close(); });
            lock.lock();
        }
        shared_->finished = true;
        shared_->changed.notify_all();
    }

    std::shared_ptr<Shared> shared_;
    DeviceSetting setting_;
    Timing timing_;
    Antenna antenna_;
    std::unique_ptr<Device> device_;
    bool open_ = false;
    bool must_pause_ = false;  // a failure came before the next attempt to open
    bool turning_ = false;
    double commanded_az_ = 0;
    int still_ = 0;
    std::optional<double> last_read_az_;
    std::optional<double> last_target_deg_;
    Path path_ = Path::unnamed;  // of the bearing last commanded
};

}  // namespace

Link::Link(DeviceSetting setting, MakeDevice make_device, Report report, Timing timing,
           Antenna antenna)
    : shared_(std::make_shared<Shared>()), stuck_(timing.stuck) {
    shared_->report = std::move(report);
    thread_ = std::thread([shared = shared_, setting = std::move(setting),
                           make_device = std::move(make_device), timing, antenna] {
        Worker worker(shared, setting, timing, antenna);
        worker.run(make_device);
    });
}

Link::~Link() {
    stop(std::chrono::milliseconds(0));
}

void Link::point(double bearing_deg, Path path) {
    std::lock_guard lock(shared_->mutex);
    shared_->target_deg = bearing_deg;
    shared_->target_path = path;
    if (shared_->connected) {
        shared_->say(turning_text(bearing_deg, path));
    }
    shared_->changed.notify_all();
}

std::string Link::stop(std::chrono::milliseconds wait, bool* left_behind) {
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->changed.notify_all();
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        Clock::time_point until = deadline;
        if (shared_->call_since) {
            until = std::min(until, *shared_->call_since + stuck_);
        }
        if (shared_->finished || Clock::now() >= until) {
            break;
        }
        shared_->changed.wait_until(lock, until);
    }
    const bool finished = shared_->finished;
    if (left_behind != nullptr) {
        *left_behind = !finished && thread_.joinable();
    }
    lock.unlock();
    if (thread_.joinable()) {
        if (finished) {
            thread_.join();
        } else {
            thread_.detach();
        }
    }
    lock.lock();
    return shared_->failure;
}

}  // namespace rotator
