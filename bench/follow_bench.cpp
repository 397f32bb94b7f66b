// ---- Following WSJT-X: a datagram through the parser and the tracker, and through the
// socket ----
// The goal: a million datagrams under 5 us each, resident memory growing less than 1 MB over
// the run. The datagrams are the sessions WSJT-X and JTDX really sent (tests/data/follow),
// over and over, 10 ms apart: calls settling and refined, QSOs logged, Close.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <vector>

#include "follow/captured.h"
#include "follow/follower.h"

namespace {

using namespace std::chrono_literals;

std::vector<testing_support::Bytes> both_sessions() {
    std::vector<testing_support::Bytes> datagrams;
    for (const char* name : {"wsjtx-session.rec", "jtdx-session.rec"}) {
        for (auto& arrival : testing_support::captured_session(name)) {
            datagrams.push_back(std::move(arrival.datagram));
        }
    }
    return datagrams;
}

long resident_kb() {
    long pages = 0;
    long resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_DatagramParsed(benchmark::State& state) {
    const auto status = testing_support::captured("wsjtx-status-ja1abc-pm95.bin");
    for (auto _ : state) {
        benchmark::DoNotOptimize(follow::parse_datagram(status));
    }
}
BENCHMARK(BM_DatagramParsed);

void BM_DatagramParsedAndTracked(benchmark::State& state) {
    const auto datagrams = both_sessions();
    follow::Tracker tracker = follow::make_tracker();
    std::vector<follow::Event> events;
    auto now = follow::Clock::time_point{} + 1h;
    std::size_t next = 0;
    std::size_t reported = 0;
    const long before_kb = resident_kb();
    for (auto _ : state) {
        events.clear();
        follow::feed(tracker, follow::parse_datagram(datagrams[next]), now, events);
        follow::tick(tracker, now, events);
        reported += events.size();
        next = next + 1 == datagrams.size() ? 0 : next + 1;
        now += 10ms;
    }
    state.counters["events"] = static_cast<double>(reported);
    state.counters["rss_growth_kb"] = static_cast<double>(resident_kb() - before_kb);
}
BENCHMARK(BM_DatagramParsedAndTracked)->Iterations(1000000);

// Sent on 127.0.0.1 and read by the follower's poll, one at a time.
void BM_DatagramThroughTheSocket(benchmark::State& state) {
    const auto datagrams = both_sessions();
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof to;
    ::bind(probe, reinterpret_cast<sockaddr*>(&to), size);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&to), &size);
    ::close(probe);  // its port, free again, for the follower
    std::string error;
    auto follower = follow::Follower::open({follow::kWsjtxAddress, ntohs(to.sin_port)}, {}, &error);
    if (!follower) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    std::vector<follow::Event> events;
    std::size_t next = 0;
    const long before_kb = resident_kb();
    for (auto _ : state) {
        const auto& d = datagrams[next];
        ::sendto(sender, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        events.clear();
        follower->poll(follow::Clock::now(), events);
        next = next + 1 == datagrams.size() ? 0 : next + 1;
    }
    ::close(sender);
    state.counters["read"] = static_cast<double>(follower->counts().datagrams);
    state.counters["rss_growth_kb"] = static_cast<double>(resident_kb() - before_kb);
}
BENCHMARK(BM_DatagramThroughTheSocket);

}  // namespace
