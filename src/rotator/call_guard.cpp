#include "rotator/call_guard.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace rotator {
namespace {

// A call that keeps its thread busy this long reads a flood: an answer takes microseconds.
constexpr std::chrono::milliseconds kFloodCpu{20};
// How often a call under way is looked at.
constexpr std::chrono::milliseconds kGuardLook{5};

std::chrono::nanoseconds cpu_time(clockid_t clock) {
    timespec now{};
    if (::clock_gettime(clock, &now) != 0) {
        return {};
    }
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

CallGuard::CallGuard() : null_fd_(::open("/dev/null", O_RDWR | O_CLOEXEC)) {
    thread_ = std::thread([this] { watch(); });
}

CallGuard::~CallGuard() {
    {
        std::lock_guard lock(mutex_);
        leaving_ = true;
        changed_.notify_all();
    }
    thread_.join();
    if (null_fd_ >= 0) {
        ::close(null_fd_);
    }
}

void CallGuard::begin(std::chrono::milliseconds limit) {
    clockid_t clock{};
    const bool has_clock = ::pthread_getcpuclockid(::pthread_self(), &clock) == 0;
    std::lock_guard lock(mutex_);
    calling_ = true;
    cpu_clock_.reset();
    if (has_clock) {
        cpu_clock_ = clock;
        cpu_at_begin_ = cpu_time(clock);
    }
    limit_ = limit;
    deadline_ = Clock::now() + limit;
    fd_ = -1;
    cut_.clear();
    changed_.notify_all();
}

void CallGuard::reads(int fd) {
    std::lock_guard lock(mutex_);
    if (calling_) {
        fd_ = fd;
    }
}

std::string CallGuard::end() {
    std::lock_guard lock(mutex_);
    calling_ = false;
    fd_ = -1;
    return cut_;
}

std::chrono::nanoseconds CallGuard::busy() const {
    // Without a clock of the call's thread only the time bound holds.
    return cpu_clock_ ? cpu_time(*cpu_clock_) - cpu_at_begin_ : std::chrono::nanoseconds{};
}

void CallGuard::cut(const std::string& why) {
    // The descriptor stays open, as the library expects, and the peer is let go.
    if (null_fd_ >= 0 && ::dup2(null_fd_, fd_) == fd_) {
        cut_ = why;
    }
}

void CallGuard::watch() {
    std::unique_lock lock(mutex_);
    while (!leaving_) {
        if (!calling_ || !cut_.empty()) {
            changed_.wait(lock);
            continue;
        }
        changed_.wait_for(lock, kGuardLook);
        // Only a descriptor the call reads while it is under way may be replaced: the lock
        // holds the call's end, and so its closing, until the replacement is done.
        if (!calling_ || !cut_.empty() || fd_ < 0) {
            continue;
        }
        if (busy() >= kFloodCpu) {
            cut("endless answer");
        } else if (Clock::now() >= deadline_) {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit_);
            cut("no answer in " + std::to_string(seconds.count()) + " s");
        }
    }
}

}  // namespace rotator
