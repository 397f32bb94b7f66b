// ---- Map cache: the screen saved to map.grf and painted back from it ----
// Painting the cache replaces the whole world-map rendering at every display of the map.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "map/greyline.h"
#include "map/map_screen.h"
#include "platform/graphics.h"
#include "ui/state.h"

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

// ---- World map rendering: the whole map rebuilt from the shipped outline ----
// What setting a new home station costs before the map can be cached.

namespace {

// The outline to draw: TALVOREN_WORLDMAP, else the one shipped in the source tree.
std::filesystem::path shipped_worldmap() {
    if (const char* path = std::getenv("TALVOREN_WORLDMAP")) {
        return path;
    }
    return std::filesystem::path(TALVOREN_SOURCE_DIR) / "data" / "worldmap.dat";
}

// drawmap reads worldmap.dat from the current directory: a fresh folder holding a copy.
class WorldMapFolder {
  public:
    explicit WorldMapFolder(const std::filesystem::path& outline)
        : previous_(std::filesystem::current_path()),
          path_(std::filesystem::temp_directory_path() /
                ("talvoren-render-bench-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(path_);
        std::filesystem::copy_file(outline, path_ / "worldmap.dat");
        std::filesystem::current_path(path_);
    }
    ~WorldMapFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    WorldMapFolder(const WorldMapFolder&) = delete;
    WorldMapFolder& operator=(const WorldMapFolder&) = delete;

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

struct BenchHome {
    const char* name;
    double latitude;   // degrees, North positive
    double longitude;  // degrees, West positive
};
// An ordinary home, and one whose antipode sits among many coasts, so that the outline
// jumps across the rim and is swept often.
constexpr BenchHome kBenchHomes[] = {
    {"Seattle", 47.6, 122.33},
    {"South Pacific", -30.0, 170.0},
};

void BM_RenderWorldMap(benchmark::State& state) {
    const std::filesystem::path outline = shipped_worldmap();
    std::error_code error;
    const auto bytes = std::filesystem::file_size(outline, error);
    if (error) {
        state.SkipWithError(("no world outline at " + outline.string()).c_str());
        return;
    }
    const WorldMapFolder folder(outline);
    const BenchHome& home = kBenchHomes[state.range(0)];
    qth.latitude = home.latitude;
    qth.longitude = home.longitude;
    for (auto _ : state) {
        startgrf();
        compass();
        drawmap();
    }
    state.SetLabel(home.name);
    // One item per outline point.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(bytes / 6));
}
BENCHMARK(BM_RenderWorldMap)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- The grey line: night over the painted map (TALVOREN_GREYLINE) ----
// Each map shown with the setting pays for the shading; a new moment (TALVOREN_GREYLINE=1)
// also for the night of every pixel, a new home for the disc's places. Beside BM_GetMap,
// the painting every map costs already.

namespace {

constexpr double kBenchMoment = 1813579200.0;  // 2027-06-21T12:00Z

void BM_GreyLineShade(benchmark::State& state) {
    draw_cache_picture();
    qth.latitude = 47.6;
    qth.longitude = 122.33;
    const NightMap& map = night_map(kBenchMoment);
    for (auto _ : state) {
        shade_night(map);
    }
}
BENCHMARK(BM_GreyLineShade)->Unit(benchmark::kMicrosecond);

void BM_GreyLineNewMoment(benchmark::State& state) {
    draw_cache_picture();
    qth.latitude = 47.6;
    qth.longitude = 122.33;
    double moment = kBenchMoment;
    for (auto _ : state) {
        moment += 60.0;
        benchmark::DoNotOptimize(night_map(moment).light.data());
    }
}
BENCHMARK(BM_GreyLineNewMoment)->Unit(benchmark::kMicrosecond);

void BM_GreyLineNewHome(benchmark::State& state) {
    draw_cache_picture();
    double latitude = 47.6;
    for (auto _ : state) {
        latitude = latitude > 80.0 ? -80.0 : latitude + 0.01;
        qth.latitude = latitude;
        qth.longitude = 122.33;
        benchmark::DoNotOptimize(night_map(kBenchMoment).light.data());
    }
}
BENCHMARK(BM_GreyLineNewHome)->Unit(benchmark::kMillisecond);

}  // namespace
