// ---- talvoren-qrb --follow: from a Status datagram, once its call has settled, to the line
// written ----
// The goal: under 2 ms of CPU. Each round parses a captured WSJT-X Status, feeds it to the
// tracker, ticks past the settle time, resolves the settled call against the shipped
// location.dat and cty.dat as `talvoren-qrb CALL` does, and writes the line to /dev/null.
// Two calls take turns (JA1ABC, the captured one, and W1AW), so each round settles anew.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/cty.h"
#include "db/get_locations.h"
#include "follow/captured.h"
#include "follow/station_feed.h"
#include "qrb/follow_mode.h"
#include "ui/state.h"

namespace {

using namespace std::chrono_literals;

constexpr double kGoalMs = 2.0;

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_QrbFollowStatusToLine(benchmark::State& state) {
    std::ifstream in(std::string(TALVOREN_SOURCE_DIR) + "/data/sources/cty.dat", std::ios::binary);
    const std::string cty_text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    CtyError cty_error{};
    const CtyTable cty = parse_cty(cty_text, &cty_error).value();
    std::FILE* file = std::fopen(TALVOREN_SOURCE_DIR "/data/location.dat", "rb");
    if (file == nullptr || !load_locations(file)) {
        state.SkipWithError("no data/location.dat");
        return;
    }
    std::fclose(file);
    const TargetSources sources{destination.data(), records, &cty, true, true};
    std::string reason;
    const Station home = *resolve_home("FN42", sources, &reason);
    const DataFiles files{};
    const FollowContext context{&home, &sources, &files, {}, DistanceUnit::mi, false};
    const int null_fd = ::open("/dev/null", O_WRONLY);

    // JA1ABC's Status as captured, and the same with W1AW in place of the call.
    const testing_support::Bytes ja1abc =
        testing_support::captured("wsjtx-status-ja1abc-null-grid.bin");
    std::vector<testing_support::Bytes> statuses{ja1abc, ja1abc};
    const std::string from = "JA1ABC";
    for (std::size_t k = 0; k + from.size() <= ja1abc.size(); ++k) {
        if (std::equal(from.begin(), from.end(), ja1abc.begin() + static_cast<long>(k))) {
            std::copy_n("W1AW/P", from.size(), statuses[1].begin() + static_cast<long>(k));
            break;
        }
    }
    follow::Tracker tracker = follow::make_tracker();
    std::vector<follow::Event> events;
    auto now = follow::Clock::time_point{} + 1h;
    std::size_t round = 0;
    benchmark::IterationCount lines = 0;
    const double start = cpu_seconds();
    for (auto _ : state) {
        const auto datagram = follow::parse_datagram(statuses[round++ % 2]);
        events.clear();
        follow::feed(tracker, datagram, now, events);
        now += tracker.timing.settle + 1ms;
        follow::tick(tracker, now, events);
        for (const follow::Event& e : events) {
            if (e.kind != follow::EventKind::settled) {
                continue;
            }
            const follow::FeedEvent event{
                follow::FeedEventKind::settled, e.id, e.station, true, {}};
            Paths paths{};
            const auto line =
                station_line(event, follow::FeedKind::wsjtx, "WSJT-X", 0, context, &paths, &reason);
            if (line && ::write(null_fd, (*line + "\n").data(), line->size() + 1) > 0) {
                ++lines;
            }
        }
    }
    const double ms = (cpu_seconds() - start) * 1000.0 / static_cast<double>(state.iterations());
    ::close(null_fd);
    if (lines != state.iterations()) {
        state.SkipWithError("a round wrote no line");
    }
    state.counters["cpu_ms_per_line"] = ms;
    state.counters["goal_ms"] = kGoalMs;
    std::printf("talvoren-qrb --follow, Status to line: %.4f ms of CPU (goal < %.1f ms)\n", ms,
                kGoalMs);
}
BENCHMARK(BM_QrbFollowStatusToLine)->Unit(benchmark::kMicrosecond);

}  // namespace
