// The words that name where to listen, the listener on 127.0.0.1 and on a multicast group,
// and the follower fed the datagrams JTDX really sent, through a real socket.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "follow/captured.h"
#include "follow/follower.h"
#include "follow/source.h"
#include "follow/udp_listener.h"

namespace {

using follow::UdpListener;
using follow::UdpSource;
using testing_support::Bytes;

TEST(WsjtxSource, Words) {
    struct Case {
        const char* text;
        const char* source;  // nullptr: refused
        bool multicast;
    };
    const Case cases[] = {
        {"wsjtx", "127.0.0.1:2237", false},
        {"wsjtx:2238", "127.0.0.1:2238", false},
        {"wsjtx:65535", "127.0.0.1:65535", false},
        {"wsjtx:127.0.0.1:2237", "127.0.0.1:2237", false},
        {"wsjtx:0.0.0.0:2237", "0.0.0.0:2237", false},
        {"wsjtx:239.255.0.1:2237", "239.255.0.1:2237", true},
        {"wsjtx:224.0.0.1:1", "224.0.0.1:1", true},
        {"wsjtx:239.255.255.255:2237", "239.255.255.255:2237", true},
        {"wsjtx:240.0.0.1:2237", "240.0.0.1:2237", false},
        {"wsjtx:", nullptr, false},
        {"wsjtx:0", nullptr, false},
        {"wsjtx:65536", nullptr, false},
        {"wsjtx:-1", nullptr, false},
        {"wsjtx:+2237", nullptr, false},
        {"wsjtx:22 37", nullptr, false},
        {"wsjtx:localhost:2237", nullptr, false},
        {"wsjtx:127.0.0:2237", nullptr, false},
        {"wsjtx:127.0.0.1:", nullptr, false},
        {"wsjtx:127.0.0.1:2237:1", nullptr, false},
        {"wsjtx:[::1]:2237", nullptr, false},
        {"wsjtxx", nullptr, false},
        {"WSJTX", nullptr, false},
        {"jtdx", nullptr, false},
        {"cluster:dxc.example.org:7300", nullptr, false},
        {"", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto source = follow::parse_wsjtx_source(c.text, &error);
        if (c.source == nullptr) {
            EXPECT_FALSE(source);
            EXPECT_FALSE(error.empty());
            continue;
        }
        ASSERT_TRUE(source) << error;
        EXPECT_EQ(follow::source_text(*source), c.source);
        EXPECT_EQ(follow::is_multicast(*source), c.multicast);
    }
}

// A UDP socket on 127.0.0.1 at a port the kernel picked.
class Socket {
  public:
    Socket() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), size) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
            ADD_FAILURE() << "no UDP socket on 127.0.0.1";
        }
        port_ = ntohs(a.sin_port);
    }
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    std::uint16_t port() const { return port_; }
    int fd() const { return fd_; }

    void send_to(const UdpSource& to, const Bytes& datagram) const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(to.address);
        a.sin_port = htons(to.port);
        ASSERT_EQ(::sendto(fd_, datagram.data(), datagram.size(), 0,
                           reinterpret_cast<const sockaddr*>(&a), sizeof a),
                  static_cast<ssize_t>(datagram.size()));
    }

    // Nothing came back to this socket.
    bool nothing_received() const {
        std::uint8_t byte = 0;
        return ::recv(fd_, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
    }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A port that was free a moment ago.
std::uint16_t free_port() {
    const Socket probe;
    return probe.port();
}

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 2000) == 1;
}

int reuse_address(int fd) {
    int value = -1;
    socklen_t size = sizeof value;
    ::getsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &value, &size);
    return value;
}

std::optional<UdpListener> open(const UdpSource& source) {
    std::string error;
    auto listener = UdpListener::open(source, &error);
    EXPECT_TRUE(listener) << error;
    return listener;
}

TEST(UdpListener, ReceivesOn127001WithoutWaitingAndWithoutSharingThePort) {
    const UdpSource source{follow::kWsjtxAddress, free_port()};
    auto listener = open(source);
    ASSERT_TRUE(listener);
    EXPECT_NE(::fcntl(listener->fd(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(reuse_address(listener->fd()), 0);
    std::span<const std::uint8_t> got;
    EXPECT_FALSE(listener->receive(&got));

    const Socket sender;
    const Bytes heartbeat = testing_support::captured("wsjtx-heartbeat.bin");
    sender.send_to(source, heartbeat);
    sender.send_to(source, Bytes{});
    ASSERT_TRUE(readable(listener->fd()));
    ASSERT_TRUE(listener->receive(&got));
    EXPECT_EQ(Bytes(got.begin(), got.end()), heartbeat);
    ASSERT_TRUE(listener->receive(&got));
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(listener->receive(&got));
    EXPECT_TRUE(sender.nothing_received());
}

TEST(UdpListener, AUnicastPortAlreadyTakenIsRefusedInOneLineNamingPortAndMulticast) {
    const Socket holder;
    const UdpSource source{follow::kWsjtxAddress, holder.port()};
    std::string error;
    EXPECT_FALSE(UdpListener::open(source, &error));
    const std::string port = std::to_string(holder.port());
    EXPECT_NE(error.find("UDP port " + port + " on 127.0.0.1"), std::string::npos) << error;
    EXPECT_NE(error.find("multicast"), std::string::npos) << error;
    EXPECT_NE(error.find("wsjtx:239.255.0.1:" + port), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST(UdpListener, AMulticastGroupIsSharedByEveryListenerThatJoinsIt) {
    std::string error;
    const auto group =
        follow::parse_wsjtx_source("wsjtx:239.255.71.21:" + std::to_string(free_port()), &error);
    ASSERT_TRUE(group) << error;
    auto first = open(*group);
    auto second = open(*group);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(reuse_address(first->fd()), 1);

    // WSJT-X's default: the group's datagrams sent out on the loopback interface.
    const Socket sender;
    const in_addr loopback{htonl(INADDR_LOOPBACK)};
    ASSERT_EQ(::setsockopt(sender.fd(), IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback),
              0);
    const Bytes status = testing_support::captured("wsjtx-status-ja1abc-pm95.bin");
    sender.send_to(*group, status);
    for (UdpListener* listener : {&*first, &*second}) {
        ASSERT_TRUE(readable(listener->fd()));
        std::span<const std::uint8_t> got;
        ASSERT_TRUE(listener->receive(&got));
        EXPECT_EQ(Bytes(got.begin(), got.end()), status);
    }
    // A datagram to the port on 127.0.0.1 is not the group's.
    sender.send_to({follow::kWsjtxAddress, group->port}, status);
    std::span<const std::uint8_t> got;
    EXPECT_FALSE(first->receive(&got));
    EXPECT_TRUE(sender.nothing_received());
}

TEST(Follower, FollowsJtdxThroughASocketAndCountsBadDatagrams) {
    using namespace std::chrono_literals;
    const UdpSource source{follow::kWsjtxAddress, free_port()};
    std::string error;
    auto follower = follow::Follower::open(source, {}, &error);
    ASSERT_TRUE(follower) << error;
    const Socket sender;
    const auto start = follow::Clock::time_point{} + 1h;
    std::vector<follow::Event> events;
    std::vector<std::string> lines;
    auto poll_at = [&](follow::Clock::time_point now) {
        follower->poll(now, events);
        for (const auto& e : events) {
            lines.push_back(std::string(e.id.data()) + " " + follow::event_text(e));
        }
        events.clear();
    };
    for (const auto& arrival : testing_support::captured_session("jtdx-session.rec")) {
        sender.send_to(source, arrival.datagram);
        ASSERT_TRUE(readable(follower->fd()));
        poll_at(start + std::chrono::milliseconds(arrival.at_ms));
    }
    // Each poll above read its one datagram; the next due is the silence.
    Bytes wrong_magic = testing_support::captured("jtdx-heartbeat.bin");
    wrong_magic[0] ^= 1;
    sender.send_to(source, wrong_magic);
    sender.send_to(source, Bytes{0xad, 0xbc});
    ASSERT_TRUE(readable(follower->fd()));
    poll_at(start + 14s);
    poll_at(follower->next_due());
    EXPECT_EQ(lines, (std::vector<std::string>{"JTDX settled JA1ABC", "JTDX refined JA1ABC PM95",
                                               "JTDX logged JA1ABC PM95", "JTDX silent"}));
    EXPECT_EQ(follower->counts().bad, 2u);
    EXPECT_EQ(follower->counts().datagrams,
              testing_support::captured_session("jtdx-session.rec").size() + 2);
    EXPECT_TRUE(sender.nothing_received());
}

}  // namespace
