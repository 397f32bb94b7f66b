// A TCP connection made without ever blocking the caller: the name resolved on a thread of
// its own (getaddrinfo, IPv4 and IPv6), then each of its addresses tried in turn with a
// non-blocking connect, each for a bounded time.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>

#include "platform/host/file_handle.h"

namespace cluster {

struct SocketAddress {
    sockaddr_storage storage;
    socklen_t size;
    int family;
};

class Connector {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Progress { pending, connected, failed };

    // Starts resolving at once. The resolver's own timeouts bound the name's lookup, and
    // `timeout` each address's connect.
    Connector(const std::string& host, const std::string& port, std::chrono::milliseconds timeout);

    // Does what is due at `now` without waiting, in `socket`: the socket being connected
    // while pending (none while the name is looked up), the connected one, non-blocking, once
    // connected.
    Progress step(Clock::time_point now, UniqueFd& socket);
    // While pending with a socket: when its connect times out.
    Clock::time_point deadline() const { return deadline_; }
    // Once failed: why the last address failed ("Connection refused", "timed out", a lookup
    // failure).
    const std::string& error() const { return error_; }

    struct Lookup;

  private:
    std::shared_ptr<Lookup> lookup_;
    bool looked_up_ = false;
    std::vector<SocketAddress> addresses_;  // in getaddrinfo's order
    std::size_t next_ = 0;
    Clock::time_point deadline_{};
    std::chrono::milliseconds timeout_;
    std::string error_;
};

}  // namespace cluster
