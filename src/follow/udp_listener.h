// A UDP socket that only listens: bound to a unicast address and port of its own, or joined
// to a multicast group that other programs share. It never sends (WSJT-X opens a modal
// dialog for a datagram it cannot read) and never waits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "follow/source.h"

namespace follow {

class UdpListener {
  public:
    // The listener, or nothing with a one-line reason in *error. A unicast port is taken
    // for this listener alone: one another program holds is refused, never shared. A
    // multicast group is joined on every interface that is up, its port shared
    // (SO_REUSEADDR) with the other programs that join it.
    static std::optional<UdpListener> open(const UdpSource& source, std::string* error);
    ~UdpListener();
    UdpListener(UdpListener&& other) noexcept;
    UdpListener& operator=(UdpListener&& other) noexcept;

    // The next datagram waiting, in a buffer of the listener's that the next call reuses;
    // false when none is.
    bool receive(std::span<const std::uint8_t>* datagram);

    // For poll(2) beside other descriptors: readable when a datagram waits.
    int fd() const { return fd_; }

  private:
    explicit UdpListener(int fd);

    int fd_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace follow
