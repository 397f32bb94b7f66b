// Cost of placing one point on the map; the renderer does this for every world-map point.
#include <benchmark/benchmark.h>

#include "geo/getpixel_location.h"
#include "ui/state.h"

namespace {

void BM_GetpixelLocation(benchmark::State& state) {
    qth.latitude = 47.6;
    qth.longitude = 122.33;
    xcenter = 239;
    ycenter = 239;
    for (auto _ : state) {
        getpixel_location(3090, -7, 1);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(xpointer);
        benchmark::DoNotOptimize(ypointer);
    }
}
BENCHMARK(BM_GetpixelLocation);

}  // namespace
