// Bounds each device call the rotator module makes, from a thread of its own: a peer that
// sends without end (a wrong port, a device that is not a rotator) keeps a library's read
// loop busy, and one that trickles bytes keeps it reading long after any answer. Either way
// the call's descriptor is replaced by /dev/null, so that the library's next read fails and
// the call returns.
#pragma once

#include <time.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace rotator {

class CallGuard {
  public:
    CallGuard();
    ~CallGuard();
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

    // The calling thread begins a call that may last `limit`.
    void begin(std::chrono::milliseconds limit);
    // The descriptor the call under way reads, once it has one (-1: none yet).
    void reads(int fd);
    // Ends the call: the reason it was cut short, or an empty text.
    std::string end();

  private:
    void watch();
    // Under the lock: the call's thread's processor time since it began.
    std::chrono::nanoseconds busy() const;
    void cut(const std::string& why);

    using Clock = std::chrono::steady_clock;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool leaving_ = false;
    bool calling_ = false;
    std::optional<clockid_t> cpu_clock_;  // the call's thread's processor clock
    std::chrono::nanoseconds cpu_at_begin_{};
    std::chrono::milliseconds limit_{};
    Clock::time_point deadline_;
    int fd_ = -1;
    std::string cut_;
    int null_fd_ = -1;
    std::thread thread_;
};

}  // namespace rotator
