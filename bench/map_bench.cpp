// ---- Map cache: the screen saved to map.grf and painted back from it ----
// Painting the cache replaces the whole world-map rendering at every display of the map.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "map/map_screen.h"
#include "platform/graphics.h"

namespace {

// map.grf lives in the current directory: a fresh one for each benchmark.
class MapCacheBenchFolder {
  public:
    MapCacheBenchFolder() : previous_(std::filesystem::current_path()) {
        path_ = std::filesystem::temp_directory_path() /
                ("talvoren-cache-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~MapCacheBenchFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    MapCacheBenchFolder(const MapCacheBenchFolder&) = delete;
    MapCacheBenchFolder& operator=(const MapCacheBenchFolder&) = delete;

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

std::int64_t map_cache_bytes() {
    const unsigned strip = platform::imagesize(0, 0, platform::getmaxx(), platform::getmaxy() / 8);
    return 8 * std::int64_t{strip};
}

void draw_cache_picture() {
    platform::cleardevice();
    platform::setcolor(3);
    platform::circle(239, 239, 199);
    platform::setfillstyle(1, 6);
    platform::floodfill(239, 239, 3);
}

void BM_SaveMap(benchmark::State& state) {
    const MapCacheBenchFolder folder;
    draw_cache_picture();
    for (auto _ : state) {
        save_map();
    }
    state.SetBytesProcessed(state.iterations() * map_cache_bytes());
}
BENCHMARK(BM_SaveMap);

void BM_GetMap(benchmark::State& state) {
    const MapCacheBenchFolder folder;
    draw_cache_picture();
    save_map();
    for (auto _ : state) {
        get_map();
    }
    state.SetBytesProcessed(state.iterations() * map_cache_bytes());
}
BENCHMARK(BM_GetMap);

}  // namespace
