// ---- Wall map: an A3 PDF (the goal: well under a second), and the PNG a user would print ----

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "db/get_locations.h"
#include "platform/host/file_handle.h"
#include "ui/state.h"
#include "wallmap/wallmap.h"
#include "wallmap/wallmap_data.h"

namespace {

// Seattle, with everything on: grid, borders, the shipped database's prefixes, three paths.
WallmapRequest seattle(OutputFormat format, PaperSize paper) {
    WallmapRequest request;
    request.paper = paper;
    request.format = format;
    request.grid = true;
    request.borders = true;
    request.home = {"W7XYZ", "Seattle", "WA", "USA", 47.6, -122.33};
    request.date = "2026-12-22";
    const FileHandle database =
        open_file((std::string(TALVOREN_SOURCE_DIR) + "/data/location.dat").c_str(), "rb");
    if (database) {
        load_locations(database.get());
    }
    for (int k = 0; k < records; ++k) {
        request.prefixes.push_back({destination[k].callsign.data(), "", destination[k].latitude,
                                    -destination[k].longitude});
    }
    request.targets = {{"JA", "", 36.0, 138.0}, {"VK", "", -33.87, 151.21}, {"G", "", 51.5, -0.12}};
    return request;
}

void render(benchmark::State& state, const WallmapRequest& request) {
    for (auto _ : state) {
        const FileHandle out(std::tmpfile());
        benchmark::DoNotOptimize(render_wallmap(request, out.get()));
        state.counters["bytes"] = static_cast<double>(std::ftell(out.get()));
    }
}

void BM_WallmapDecodeData(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(builtin_wallmap_data());
    }
}
BENCHMARK(BM_WallmapDecodeData)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WallmapA3Pdf(benchmark::State& state) {
    render(state, seattle(OutputFormat::pdf, {"a3", 297.0, 420.0}));
}
BENCHMARK(BM_WallmapA3Pdf)->Unit(benchmark::kMillisecond);

void BM_WallmapA3Svg(benchmark::State& state) {
    render(state, seattle(OutputFormat::svg, {"a3", 297.0, 420.0}));
}
BENCHMARK(BM_WallmapA3Svg)->Unit(benchmark::kMillisecond);

// The same with the grey line and a fourth path; the counter is its time over the plain one's.
void BM_WallmapA3PdfGreyline(benchmark::State& state) {
    const WallmapRequest plain = seattle(OutputFormat::pdf, {"a3", 297.0, 420.0});
    WallmapRequest request = plain;
    request.greyline = true;
    request.greyline_time = 1813579200;  // 2027-06-21T12:00Z
    request.targets.push_back({"PY", "", -23.55, -46.63});
    const auto seconds = [](const WallmapRequest& r) {
        const auto start = std::chrono::steady_clock::now();
        const FileHandle out(std::tmpfile());
        render_wallmap(r, out.get());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const double base = seconds(plain);
    double last = 0.0;
    for (auto _ : state) {
        last = seconds(request);
        state.SetIterationTime(last);
    }
    state.counters["ratio_to_plain_a3"] = last / base;
    state.counters["under_1s"] = last < 1.0 ? 1.0 : 0.0;
}
BENCHMARK(BM_WallmapA3PdfGreyline)->Unit(benchmark::kMillisecond)->UseManualTime();

// A3 at 150 pixels per inch: 1754 x 2480.
void BM_WallmapA3Png(benchmark::State& state) {
    render(state, seattle(OutputFormat::png, {"a3", 297.0, 420.0}));
}
BENCHMARK(BM_WallmapA3Png)->Unit(benchmark::kMillisecond);

}  // namespace
