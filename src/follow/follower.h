// Following WSJT-X or JTDX: the listener and the tracker together, for the program's loop or
// a thread of its own. poll() never waits: a loop that also reads keys waits on fd() beside
// them, until next_due() at the latest, and polls whenever either comes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "follow/source.h"
#include "follow/tracker.h"
#include "follow/udp_listener.h"

namespace follow {

// Datagrams read in one poll at most, so that a flood cannot hold up a key; the rest wait
// for the next.
inline constexpr int kReadsPerPoll = 256;

struct FollowCounts {
    std::uint64_t datagrams;  // read, bad ones included
    std::uint64_t bad;        // dropped as not of the protocol
};

class Follower {
  public:
    // Listens at `source`; nothing, with the listener's one-line reason in *error, when it
    // cannot.
    static std::optional<Follower> open(const UdpSource& source, Timing timing, std::string* error);

    // Reads the datagrams waiting, each taken as come at `now`, then ticks; appends what
    // happened to `events`.
    void poll(Clock::time_point now, std::vector<Event>& events);

    int fd() const { return listener_.fd(); }
    Clock::time_point next_due() const { return follow::next_due(tracker_); }
    const Tracker& tracker() const { return tracker_; }
    const FollowCounts& counts() const { return counts_; }

  private:
    Follower(UdpListener listener, Timing timing);

    UdpListener listener_;
    Tracker tracker_;
    FollowCounts counts_{};
};

}  // namespace follow
