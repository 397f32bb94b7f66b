#include "follow/follower.h"

#include <utility>

namespace follow {

Follower::Follower(UdpListener listener, Timing timing)
    : listener_(std::move(listener)), tracker_(make_tracker(timing)) {}

std::optional<Follower> Follower::open(const UdpSource& source, Timing timing, std::string* error) {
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

}  // namespace follow
