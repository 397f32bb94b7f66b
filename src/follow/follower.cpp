#include "follow/follower.h"

#include <poll.h>

#include <algorithm>
#include <utility>

namespace follow {

Follower::Follower(UdpListener listener, Timing timing)
    : listener_(std::move(listener)), tracker_(make_tracker(timing)) {}

std::optional<Follower> Follower::open(const UdpSource& source, Timing timing,
                                       std::string* error) {
    auto listener = UdpListener::open(source, error);
    if (!listener) {
        return std::nullopt;
    }
    return Follower(std::move(*listener), timing);
}

void Follower::poll(Clock::time_point now, std::vector<Event>& events) {
    std::span<const std::uint8_t> bytes;
    for (int i = 0; i < kReadsPerPoll && listener_.receive(&bytes); ++i) {
        ++counts_.datagrams;
        const Datagram datagram = parse_datagram(bytes);
        if (datagram.kind == Kind::bad) {
            ++counts_.bad;
            continue;
        }
        feed(tracker_, datagram, now, events);
    }
    tick(tracker_, now, events);
}

void Follower::wait(Clock::time_point until) const {
    const Clock::time_point end = std::min(until, next_due());
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    pollfd readable{listener_.fd(), POLLIN, 0};
    ::poll(&readable, 1, static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60000)));
}

}  // namespace follow
