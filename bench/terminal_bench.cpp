// ---- Terminal graphics: one world map frame in each way a terminal can show it ----
// Bytes per frame is what a slow link (SSH over a modem, a serial console) pays for a map.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "map/map_screen.h"
#include "platform/graphics.h"
#include "platform/screen.h"
#include "platform/terminal/terminal_display.h"
#include "ui/state.h"

namespace {

std::filesystem::path terminal_bench_worldmap() {
    if (const char* path = std::getenv("TALVOREN_WORLDMAP")) {
        return path;
    }
    return std::filesystem::path(TALVOREN_SOURCE_DIR) / "data" / "worldmap.dat";
}

// Draws the map for a home in Seattle once, in a folder of its own, with the panel's text.
bool render_map_once() {
    static const bool rendered = [] {
        const std::filesystem::path outline = terminal_bench_worldmap();
        const std::filesystem::path previous = std::filesystem::current_path();
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            ("talvoren-terminal-bench-" + std::to_string(std::random_device{}()));
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        std::filesystem::copy_file(outline, folder / "worldmap.dat", error);
        if (error) {
            return false;
        }
        std::filesystem::current_path(folder);
        qth.latitude = 47.6;
        qth.longitude = 122.33;
        startgrf();
        compass();
        drawmap();
        platform::setcolor(11);
        platform::settextstyle(0, 0, 2);
        platform::settextjustify(1, 1);
        platform::outtextxy(530, 355, "79");
        platform::settextstyle(0, 0, 1);
        platform::outtextxy(530, 370, "Degrees");
        platform::outtextxy(530, 464, "4312 Miles");
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder, error);
        return true;
    }();
    return rendered;
}

enum Mode { kHalfBlocks, kSixel, kKitty, kQuadrants };

void BM_TerminalMapFrame(benchmark::State& state) {
    if (!render_map_once()) {
        state.SkipWithError("no world outline");
        return;
    }
    const platform::GraphicsSurface& graphics = platform::graphics_screen();
    const auto mode = static_cast<Mode>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        if (mode == kHalfBlocks || mode == kQuadrants) {
            const platform::terminal::Frame frame = platform::terminal::graphics_frame(
                graphics, 80, 25, true,
                mode == kQuadrants ? platform::terminal::CellGraphics::quadrants
                                   : platform::terminal::CellGraphics::half_blocks);
            out =
                platform::terminal::frame_update({}, frame, platform::terminal::ColorDepth::ansi16);
        } else if (mode == kSixel) {
            out = platform::terminal::encode_sixel(graphics, 1);
        } else {
            out = platform::terminal::encode_kitty(graphics, 66, 25);
        }
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(mode == kHalfBlocks  ? "half blocks 80x25"
                   : mode == kQuadrants ? "quadrants 80x25"
                   : mode == kSixel     ? "sixel 1x"
                                        : "kitty");
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TerminalMapFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
