#include "cluster/connector.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace cluster {

// Shared with the lookup's thread, which may outlive the connector: a name server that is
// slow to answer holds up nobody.
struct Connector::Lookup {
    std::mutex mutex;
    bool done = false;
    std::string error;
    std::vector<SocketAddress> addresses;
};

namespace {

void look_up(const std::shared_ptr<Connector::Lookup>& lookup, const std::string& host,
             const std::string& port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    std::vector<SocketAddress> addresses;
    for (const addrinfo* a = status == 0 ? found : nullptr; a != nullptr; a = a->ai_next) {
        SocketAddress address{};
        if (a->ai_addrlen <= sizeof address.storage) {
            std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
            address.size = a->ai_addrlen;
            address.family = a->ai_family;
            addresses.push_back(address);
        }
    }
    if (found != nullptr) {
        ::freeaddrinfo(found);
    }
    const std::lock_guard lock(lookup->mutex);
    lookup->addresses = std::move(addresses);
    lookup->error = status == 0 ? "no address" : ::gai_strerror(status);
    lookup->done = true;
}

}  // namespace

Connector::Connector(const std::string& host, const std::string& port,
                     std::chrono::milliseconds timeout)
    : lookup_(std::make_shared<Lookup>()), timeout_(timeout) {
    try {
        std::thread([lookup = lookup_, host, port] { look_up(lookup, host, port); }).detach();
    } catch (const std::system_error& e) {
        lookup_->error = e.what();
        lookup_->done = true;
    }
}

Connector::Progress Connector::step(Clock::time_point now, UniqueFd& socket) {
    if (!looked_up_) {
        const std::lock_guard lock(lookup_->mutex);
        if (!lookup_->done) {
            return Progress::pending;
        }
        looked_up_ = true;
        addresses_ = std::move(lookup_->addresses);
        error_ = lookup_->error;
    }
    if (socket.get() >= 0) {
        pollfd ready{socket.get(), POLLOUT, 0};
        if (::poll(&ready, 1, 0) <= 0) {
            if (now < deadline_) {
                return Progress::pending;
            }
            error_ = "timed out";
        } else {
            int failure = 0;
            socklen_t size = sizeof failure;
            if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &failure, &size) != 0) {
                failure = errno;
            }
            if (failure == 0) {
                return Progress::connected;
            }
            error_ = std::strerror(failure);
        }
        socket.reset();
    }
    while (next_ < addresses_.size()) {
        const SocketAddress& address = addresses_[next_++];
        socket.reset(::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (socket.get() < 0) {
            error_ = std::strerror(errno);
            continue;
        }
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage),
                      address.size) == 0) {
            return Progress::connected;
        }
        if (errno == EINPROGRESS) {
            deadline_ = now + timeout_;
            return Progress::pending;
        }
        error_ = std::strerror(errno);
        socket.reset();
    }
    return Progress::failed;
}

}  // namespace cluster
