// ---- Cluster: a node's lines through the telnet filter, the spot parser and the stations ----
// A skimmer feed brings hundreds of spots a second; each line must cost little next to that,
// the station table full (every place taken by a station heard within ten minutes) included.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cluster/bands.h"
#include "cluster/spot.h"
#include "cluster/stations.h"
#include "cluster/telnet.h"

namespace {

// Spot lines of `calls` distinct calls on 20 m, as a skimmer's node sends them.
std::string skimmer_feed(int calls) {
    std::string feed;
    char line[128];
    for (int i = 0; i < calls; ++i) {
        std::snprintf(
            line, sizeof line,
            "DX de W3LPL-#:   %7.1f  K%dXYZ       CW 24 dB 28 WPM CQ             1234Z\r\n",
            14000.0 + i % 300, i);
        feed += line;
    }
    return feed;
}

void BM_ClusterLine(benchmark::State& state) {
    const int calls = static_cast<int>(state.range(0));
    const std::string feed = skimmer_feed(calls);
    auto recent = std::make_unique<cluster::RecentStations>();
    cluster::TelnetFilter filter;
    cluster::BandSet bands;
    bands.set(*cluster::band_named("20m"));
    auto now = cluster::Clock::time_point{};
    std::size_t stations = 0;
    for (auto _ : state) {
        cluster::feed_telnet(filter, feed, [&](std::string_view line, bool) {
            now += std::chrono::milliseconds(5);
            const auto spot = cluster::parse_spot(line);
            if (spot && cluster::passes(bands, spot->frequency_khz) &&
                cluster::note_station(*recent, *spot, now)) {
                ++stations;
            }
        });
    }
    benchmark::DoNotOptimize(stations);
    state.SetItemsProcessed(state.iterations() * calls);
}
// Few stations, and more than the table holds.
BENCHMARK(BM_ClusterLine)->Arg(100)->Arg(8192);

}  // namespace
