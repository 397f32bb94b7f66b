#include "follow/udp_listener.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace follow {

namespace {

// Larger than any UDP datagram.
constexpr std::size_t kBufferBytes = 65536;

std::string failed(const char* what, const UdpSource& source) {
    return std::string(what) + " " + source_text(source) + ": " + std::strerror(errno);
}

// Joins the group on each IPv4 interface that is up; false when it joined none.
bool join_everywhere(int fd, std::uint32_t group) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    int joined = 0;
    for (const ifaddrs* at = list; at != nullptr; at = at->ifa_next) {
        if (at->ifa_addr == nullptr || at->ifa_addr->sa_family != AF_INET ||
            (at->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        ip_mreqn request{};
        request.imr_multiaddr.s_addr = htonl(group);
        request.imr_address = reinterpret_cast<const sockaddr_in*>(at->ifa_addr)->sin_addr;
        request.imr_ifindex = static_cast<int>(if_nametoindex(at->ifa_name));
        if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0) {
            ++joined;
        }
    }
    freeifaddrs(list);
    return joined > 0;
}

}  // namespace

UdpListener::UdpListener(int fd) : fd_(fd), buffer_(kBufferBytes) {}

UdpListener::~UdpListener() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

UdpListener::UdpListener(UdpListener&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), buffer_(std::move(other.buffer_)) {}

UdpListener& UdpListener::operator=(UdpListener&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        buffer_ = std::move(other.buffer_);
    }
    return *this;
}

std::optional<UdpListener> UdpListener::open(const UdpSource& source, std::string* error) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = failed("no UDP socket for", source);
        return std::nullopt;
    }
    UdpListener listener(fd);
    const bool multicast = is_multicast(source);
    if (multicast) {
        // Only a group's port is shared: the others that join it get its datagrams too.
        const int yes = 1;
        if (!join_everywhere(fd, source.address)) {
            *error = failed("cannot join the multicast group of", source);
            return std::nullopt;
        }
        if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0) {
            *error = failed("cannot share the UDP port of", source);
            return std::nullopt;
        }
    }
    // Bound to the group's own address, the socket gets that group's datagrams alone.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(source.address);
    address.sin_port = htons(source.port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EADDRINUSE && !multicast) {
            *error = "UDP port " + std::to_string(source.port) + " on " +
                     address_text(source.address) +
                     " is taken by another program; to share WSJT-X's datagrams with it, send "
                     "them to a multicast group and follow wsjtx:239.255.0.1:" +
                     std::to_string(source.port);
        } else if (errno == EADDRINUSE) {
            *error = "UDP port " + std::to_string(source.port) +
                     " is held by a program that does not share it";
        } else {
            *error = failed("cannot listen on UDP", source);
        }
        return std::nullopt;
    }
    return listener;
}

bool UdpListener::receive(std::span<const std::uint8_t>* datagram) {
    const ssize_t size = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
    if (size < 0) {
        return false;
    }
    *datagram = {buffer_.data(), static_cast<std::size_t>(size)};
    return true;
}

}  // namespace follow
