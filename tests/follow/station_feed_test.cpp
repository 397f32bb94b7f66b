// The front over both kinds of source: its words, JTDX's captured session through the socket,
// and a loopback cluster node's spots, each waited on as a program's loop waits.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "cluster/loopback_node.h"
#include "follow/captured.h"
#include "follow/station_feed.h"

namespace {

using namespace std::chrono_literals;
using follow::FeedEvent;
using follow::StationFeed;

// "ID kind-text", or for a station "ID text [followed]".
std::string line_of(const StationFeed& feed, const FeedEvent& e) {
    return feed.label_of(e) + ": " + e.text + (e.followed ? " (followed)" : "");
}

TEST(StationFeed, WordsOfNoSourceAreRefusedInOneLine) {
    struct Case {
        const char* word;
        const char* error;
    };
    const Case cases[] = {
        {"", "not wsjtx, wsjtx:PORT, wsjtx:ADDRESS:PORT or cluster:HOST:PORT"},
        {"jtdx", "not wsjtx, wsjtx:PORT, wsjtx:ADDRESS:PORT or cluster:HOST:PORT"},
        {"wsjtx:0", "the UDP port must be a number from 1 to 65535"},
        {"wsjtx:localhost:2237",
         "wsjtx:ADDRESS:PORT needs an IPv4 address such as 127.0.0.1 or 239.255.0.1"},
        {"cluster:", "cluster:HOST:PORT needs a host and a TCP port from 1 to 65535"},
        {"cluster:dxc.example.org",
         "cluster:HOST:PORT needs a host and a TCP port from 1 to 65535"},
        {"cluster:dxc.example.org:0",
         "cluster:HOST:PORT needs a host and a TCP port from 1 to 65535"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(StationFeed::open(c.word, {}, &error)) << c.word;
        EXPECT_EQ(error, c.error) << c.word;
    }
}

TEST(StationFeed, ACapturedJtdxSessionThroughTheSocket) {
    // A port free a moment ago.
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    ASSERT_EQ(::bind(sender, reinterpret_cast<sockaddr*>(&a), size), 0);
    ASSERT_EQ(::getsockname(sender, reinterpret_cast<sockaddr*>(&a), &size), 0);
    const int port = ntohs(a.sin_port);
    ::close(sender);

    std::string error;
    auto feed = StationFeed::open("wsjtx:" + std::to_string(port), {}, &error);
    ASSERT_TRUE(feed) << error;
    EXPECT_EQ(feed->kind(), follow::FeedKind::wsjtx);
    EXPECT_EQ(feed->label(), "WSJT-X");
    EXPECT_STREQ(follow::feed_kind_name(feed->kind()), "wsjtx");
    const pollfd waiting = feed->wait_on();
    ASSERT_GE(waiting.fd, 0);
    EXPECT_EQ(waiting.events, POLLIN);
    EXPECT_EQ(feed->next_due(), follow::Clock::time_point::max());

    const int out = ::socket(AF_INET, SOCK_DGRAM, 0);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const auto start = follow::Clock::time_point{} + 1h;
    std::vector<FeedEvent> events;
    for (const auto& arrival : testing_support::captured_session("jtdx-session.rec")) {
        ASSERT_EQ(::sendto(out, arrival.datagram.data(), arrival.datagram.size(), 0,
                           reinterpret_cast<const sockaddr*>(&a), sizeof a),
                  static_cast<ssize_t>(arrival.datagram.size()));
        pollfd ready = feed->wait_on();
        ASSERT_EQ(::poll(&ready, 1, 2000), 1);
        feed->poll(start + std::chrono::milliseconds(arrival.at_ms), events);
    }
    ::close(out);
    feed->poll(feed->next_due(), events);
    std::vector<std::string> lines;
    for (const FeedEvent& e : events) {
        lines.push_back(line_of(*feed, e));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"JTDX: settled JA1ABC (followed)",
                                               "JTDX: refined JA1ABC PM95 (followed)",
                                               "JTDX: logged JA1ABC PM95", "JTDX: silent"}));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].kind, follow::FeedEventKind::settled);
    EXPECT_STREQ(events[1].station.grid.data(), "PM95");
    EXPECT_EQ(events[3].kind, follow::FeedEventKind::silent);
}

TEST(StationFeed, AClusterNodesSpotsAsStations) {
    using testing_support::send;
    const std::string spots =
        "DX de DJ5LA:     24891.0  VP2VI        QSX 24892.30  CW             FK78 1442Z JO44\r\n"
        "WWV de W0MU <18>:   SFI=68, A=5, K=1, No Storms -> No Storms\r\n"
        "DX de W1AW:      14025.0  DL1ABC       CW 599                         1234Z\r\n"
        "DX de W3LPL-#:   14025.1  DL1ABC       CW 24 dB 28 WPM CQ             1236Z\r\n"
        "DX de KM3T-2-#:   7020.1  JA1ABC       CW 9 dB 22 WPM CQ              0012Z\r\n";
    testing_support::LoopbackNode node(
        {{send("login: "), testing_support::kReadLine, send(spots), testing_support::kClose},
         {send("login: "), testing_support::kReadLine, testing_support::kHold}});
    const std::string name = "127.0.0.1:" + node.address_port();
    follow::FeedOptions options;
    options.call = "N0CALL";
    options.bands.set(*cluster::band_named("20m"));
    options.bands.set(*cluster::band_named("12m"));
    options.cluster_timing.first_retry = 100ms;
    std::string error;
    auto feed = StationFeed::open("cluster:" + name, options, &error);
    ASSERT_TRUE(feed) << error;
    EXPECT_EQ(feed->kind(), follow::FeedKind::cluster);
    EXPECT_EQ(feed->label(), "cluster " + name);

    std::vector<FeedEvent> events;
    const auto until = follow::Clock::now() + 10s;
    while (events.size() < 5 && follow::Clock::now() < until) {
        pollfd ready = feed->wait_on();
        const auto left =
            std::min(feed->next_due(), follow::Clock::now() + 100ms) - follow::Clock::now();
        ::poll(&ready, ready.fd < 0 ? 0 : 1,
               static_cast<int>(std::max<long long>(
                   0, std::chrono::ceil<std::chrono::milliseconds>(left).count())));
        feed->poll(follow::Clock::now(), events);
    }
    std::vector<std::string> lines;
    for (const FeedEvent& e : events) {
        lines.push_back(line_of(*feed, e));
    }
    const std::string label = "cluster " + name;
    EXPECT_EQ(lines, (std::vector<std::string>{
                         label + ": connected to " + name,
                         label + ": spotted VP2VI (followed)",
                         label + ": spotted DL1ABC (followed)",
                         label + ": connection to " + name + " lost, retrying",
                         label + ": connected to " + name,
                     }));
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1].kind, follow::FeedEventKind::settled);
    EXPECT_STREQ(events[1].id.data(), name.c_str());
    EXPECT_STREQ(events[1].station.call.data(), "VP2VI");
    EXPECT_STREQ(events[1].station.grid.data(), "FK78");
    EXPECT_STREQ(events[2].station.grid.data(), "");
    EXPECT_EQ(events[3].kind, follow::FeedEventKind::connection_lost);
    EXPECT_EQ(node.transcript(1, 5s), "1: N0CALL\\r\\n\n");
}

}  // namespace
