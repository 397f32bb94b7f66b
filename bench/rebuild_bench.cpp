// ---- The map rebuild and the search pass against what they must cost ----
// Each benchmark prints its goal and the ratio to it, measured in the same run:
//  - the rebuild of the shipped outline (startgrf, compass, drawmap) against two floors, each
//    plus one memset per filled area of the same pixel counts: the step-by-step projection
//    formulas alone over the same points with the home terms computed once (ratio), and the
//    closed form the renderer takes, guarded, with the same pixels (closed_ratio; goal: at
//    most 1.3);
//  - the rebuild of an outline whose every record forces a 260-degree sweep (goal: 50 ms);
//  - a search pass, Enter on the menu to the finished map frame (goal: 0.2 ms).
// Times are medians over the iterations; the rebuild and its floor alternate within each.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "db/get_locations.h"
#include "geo/getpixel_location.h"
#include "map/map_screen.h"
#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/model/graphics_surface.h"
#include "platform/screen.h"
#include "support/temp_dir.h"
#include "ui/destination_search.h"
#include "ui/menu.h"
#include "ui/state.h"

namespace {

using Clock = std::chrono::steady_clock;

double elapsed_ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

std::filesystem::path source_file(const char* relative) {
    return std::filesystem::path(TALVOREN_SOURCE_DIR) / relative;
}

// The program's files live in the current directory: a fresh folder for each benchmark.
using BenchFolder = testing_support::TempDir;

struct Point {
    std::int16_t latitude;   // minutes, North positive
    std::int16_t longitude;  // minutes, East positive
};

std::vector<Point> outline_points(const std::string& file) {
    std::vector<Point> points;
    for (std::size_t at = 0; at + 6 <= file.size(); at += 6) {
        const auto field = [&](std::size_t offset) {
            return static_cast<std::int16_t>(
                static_cast<unsigned char>(file[at + offset]) |
                (static_cast<unsigned char>(file[at + offset + 1]) << 8));
        };
        points.push_back({field(2), field(4)});
    }
    return points;
}

void rebuild() {
    startgrf();
    compass();
    drawmap();
}

// The pixel counts of the areas a rebuild fills: the whole surface, the compass ring, the
// disc, and the seas (all blue pixels, as one area).
std::vector<std::size_t> filled_areas() {
    const auto count = [](auto&& keep) {
        const std::uint8_t* p = platform::graphics_screen().pixels();
        return static_cast<std::size_t>(
            std::count_if(p, p + platform::kGraphicsWidth * platform::kGraphicsHeight, keep));
    };
    startgrf();
    compass();
    const std::size_t ring = count([](std::uint8_t c) { return c == 7; });
    drawmap();
    const std::size_t disc = count([](std::uint8_t c) { return c == 1 || c == 6; });
    const std::size_t seas = count([](std::uint8_t c) { return c == 1; });
    return {std::size_t{platform::kGraphicsWidth} * platform::kGraphicsHeight, ring, disc, seas};
}

// The floor: the spherical formulas and the pixel of every point, with nothing else.
std::int64_t project_floor(const std::vector<Point>& points) {
    const double a = qth.latitude * kPi / kHalfTurnDegrees;
    const double sin_a = std::sin(a);
    const double cos_a = std::cos(a);
    const double home_l = qth.longitude * kPi / kHalfTurnDegrees;
    std::int64_t sum = 0;
    for (const Point& p : points) {
        const double b = (p.latitude / 60.0) * kPi / kHalfTurnDegrees;
        double l = home_l - ((-p.longitude) / 60.0) * kPi / kHalfTurnDegrees;
        if (l < kMinusPi) {
            l += kTwoPi;
        } else if (l > kPi) {
            l -= kTwoPi;
        }
        const double sin_b = std::sin(b);
        const double cos_d =
            std::clamp(sin_a * sin_b + cos_a * std::cos(b) * std::cos(l), -1.0, 1.0);
        const double d = std::acos(cos_d);
        const double divisor = cos_a * std::sin(d);
        double c = divisor == 0.0 ? 1.0 : (sin_b - sin_a * std::cos(d)) / divisor;
        c = c > 1.0 ? 0.0 : c < -1.0 ? kPi : std::acos(c);
        if (l < 0.0) {
            c = kTwoPi - c;
        }
        const double c_prime = c < kHalfPi ? kHalfPi - c : c - kHalfPi;
        const double r = d * kMapRadius / kPi;
        sum += static_cast<int>(std::cos(c_prime) * r + 239.0) +
               static_cast<int>(239.0 - std::sin(c_prime) * r);
    }
    return sum;
}

// The closed form's terms of every latitude and West-positive longitude in whole minutes,
// worked out once: they do not depend on the home station.
struct MinuteTerms {
    std::vector<std::array<double, 3>> latitude;   // b, sin b, cos b
    std::vector<std::array<double, 3>> longitude;  // w, cos w, sin w
};

const MinuteTerms& minute_terms() {
    static const MinuteTerms terms = [] {
        MinuteTerms t;
        for (int m = -5400; m <= 5400; ++m) {
            const double b = (m / 60.0) * kPi / kHalfTurnDegrees;
            t.latitude.push_back({b, std::sin(b), std::cos(b)});
        }
        for (int m = -10800; m <= 10800; ++m) {
            const double w = (m / 60.0) * kPi / kHalfTurnDegrees;
            t.longitude.push_back({w, std::cos(w), std::sin(w)});
        }
        return t;
    }();
    return terms;
}

double edge_distance(double value) {
    const double t = std::fabs(value - static_cast<double>(static_cast<int>(value)));
    return std::min(t, 1.0 - t);
}

// The closed-form floor: the formulas of the renderer's closed form and its guard, the same
// pixels (the exact steps for the few values within the guard of a pixel edge, and where the
// closed form does not hold), with nothing else.
std::int64_t closed_form_floor(const std::vector<Point>& points) {
    constexpr double eps = 0x1p-52;
    constexpr long double half_pi = 1.570796326794896619231321691639751442L;
    const double e_east = static_cast<double>(static_cast<long double>(kHalfPi) - half_pi);
    const double e_west = static_cast<double>(static_cast<long double>(kTwoPi) -
                                              static_cast<long double>(kThreeHalvesPi) - half_pi);
    const MinuteTerms& terms = minute_terms();
    const double a = qth.latitude * kPi / kHalfTurnDegrees;
    const double sin_a = std::sin(a);
    const double cos_a = std::cos(a);
    const double home_l = qth.longitude * kPi / kHalfTurnDegrees;
    const std::array<double, 3> cos_h = {std::cos(home_l - kTwoPi), std::cos(home_l),
                                         std::cos(home_l + kTwoPi)};
    const std::array<double, 3> sin_h = {std::sin(home_l - kTwoPi), std::sin(home_l),
                                         std::sin(home_l + kTwoPi)};
    const double xc = 239.0;
    const double yc = 239.0;
    std::int64_t sum = 0;
    for (const Point& p : points) {
        const auto& [b, sin_b, cos_b] = terms.latitude[static_cast<std::size_t>(p.latitude + 5400)];
        const auto& [w, cos_w, sin_w] =
            terms.longitude[static_cast<std::size_t>(-p.longitude + 10800)];
        double l = home_l - w;
        std::size_t shift = 1;
        if (l < kMinusPi) {
            l += kTwoPi;
            shift = 2;
        } else if (l > kPi) {
            l -= kTwoPi;
            shift = 0;
        }
        const double cos_l = cos_h[shift] * cos_w + sin_h[shift] * sin_w;
        const double s = std::clamp(sin_a * sin_b + cos_a * cos_b * cos_l, -1.0, 1.0);
        const double sin_d = std::sqrt((1.0 - s) * (1.0 + s));
        const double inv = 1.0 / (cos_a * sin_d);
        const double inv_sin_d = cos_a * inv;
        const double cos_c = (sin_b - sin_a * s) * inv;
        const double sin2_c = (1.0 - cos_c) * (1.0 + cos_c);
        const double ec = 64.0 * eps * (inv + inv_sin_d * inv_sin_d);
        const double sin_c = std::sqrt(sin2_c);
        const double e = l < 0.0 ? e_west : e_east;
        const double r = std::acos(s) * (kMapRadius / kPi);
        const double v = r * (sin_c - e * cos_c);
        const double px = l < 0.0 ? xc - v : xc + v;
        const double py = yc - r * (cos_c + e * sin_c);
        const double common = 4096.0 * eps * inv_sin_d + 8192.0 * eps + 2.0 * eps * xc;
        if (sin_d >= 0x1p-16 && ec * 128.0 <= sin2_c && !(l == 0.0 && a == b) &&
            edge_distance(px) * sin_c > 2.0 * r * ec + common * sin_c &&
            edge_distance(py) > 2.0 * r * ec + common) {
            sum += static_cast<int>(px) + static_cast<int>(py);
        } else {
            getpixel_location(p.latitude, p.longitude, 0);
            sum += x + y;
        }
    }
    return sum;
}

struct BenchHome {
    const char* name;
    double latitude;   // degrees, North positive
    double longitude;  // degrees, West positive
};
constexpr std::array<BenchHome, 2> kHomes = {{
    {"Seattle", 47.6, 122.33},
    {"South Pacific", -30.0, 170.0},
}};

void BM_RebuildAgainstFloor(benchmark::State& state) {
    const std::string outline = testing_support::read_file(source_file("data/worldmap.dat"));
    if (outline.empty()) {
        state.SkipWithError("no data/worldmap.dat");
        return;
    }
    const BenchFolder folder;
    testing_support::write_file(folder.path() / "worldmap.dat", outline);
    const BenchHome& home = kHomes[static_cast<std::size_t>(state.range(0))];
    qth.latitude = home.latitude;
    qth.longitude = home.longitude;
    const std::vector<Point> points = outline_points(outline);
    const std::vector<std::size_t> areas = filled_areas();
    std::vector<std::uint8_t> canvas(std::size_t{platform::kGraphicsWidth} *
                                     platform::kGraphicsHeight);

    const auto fills = [&] {
        for (const std::size_t area : areas) {
            std::memset(canvas.data(), static_cast<int>(area & 15), area);
            benchmark::ClobberMemory();
        }
    };
    minute_terms();

    std::vector<double> rebuilds;
    std::vector<double> floors;
    std::vector<double> closed_floors;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        rebuild();
        const Clock::time_point t1 = Clock::now();
        benchmark::DoNotOptimize(project_floor(points));
        fills();
        const Clock::time_point t2 = Clock::now();
        benchmark::DoNotOptimize(closed_form_floor(points));
        fills();
        const Clock::time_point t3 = Clock::now();
        rebuilds.push_back(elapsed_ms(t0, t1));
        floors.push_back(elapsed_ms(t1, t2));
        closed_floors.push_back(elapsed_ms(t2, t3));
        state.SetIterationTime(elapsed_ms(t0, t1) / 1000.0);
    }
    const double rebuild_ms = median(rebuilds);
    const double floor_ms = median(floors);
    const double closed_ms = median(closed_floors);
    state.counters["rebuild_ms"] = rebuild_ms;
    state.counters["floor_ms"] = floor_ms;
    state.counters["ratio"] = floor_ms > 0.0 ? rebuild_ms / floor_ms : 0.0;
    state.counters["closed_floor_ms"] = closed_ms;
    state.counters["closed_ratio"] = closed_ms > 0.0 ? rebuild_ms / closed_ms : 0.0;
    state.counters["goal_ratio"] = 1.3;
    state.SetLabel(home.name);
}
BENCHMARK(BM_RebuildAgainstFloor)
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// 48,072 records near the antipode of a home at 0 N, 0 W, alternating between bearings
// near 95 and near 355 degrees: going either way the sweep table turns the long way round,
// about 260 degrees, every time.
std::string pathological_outline() {
    constexpr double kDegree = 3.141592653589793 / 180.0;
    std::string file;
    const auto put = [&file](std::int16_t v) {
        file += static_cast<char>(v & 0xFF);
        file += static_cast<char>((v >> 8) & 0xFF);
    };
    for (int i = 0; i < 48072; ++i) {
        const double theta = (i % 2 == 0 ? 95.0 + (i % 7) * 0.1 : 355.0 - (i % 5) * 0.1) * kDegree;
        const double delta = (165.0 + (i % 11) * 0.5) * kDegree;  // from home, degrees of arc
        const double lat = std::asin(std::sin(delta) * std::cos(theta));
        const double lon = std::atan2(std::sin(theta) * std::sin(delta), std::cos(delta));
        put(i == 0 ? 6 : 0);
        put(static_cast<std::int16_t>(std::lround(lat / kDegree * 60.0)));
        put(static_cast<std::int16_t>(std::lround(lon / kDegree * 60.0)));
    }
    return file;
}

void BM_RebuildPathological(benchmark::State& state) {
    const BenchFolder folder;
    testing_support::write_file(folder.path() / "worldmap.dat", pathological_outline());
    qth.latitude = 0.0;
    qth.longitude = 0.0;
    std::vector<double> times;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        rebuild();
        const Clock::time_point t1 = Clock::now();
        times.push_back(elapsed_ms(t0, t1));
        state.SetIterationTime(elapsed_ms(t0, t1) / 1000.0);
    }
    const double ms = median(times);
    state.counters["rebuild_ms"] = ms;
    state.counters["goal_ms"] = 50.0;
    state.counters["ratio"] = ms / 50.0;
}
BENCHMARK(BM_RebuildPathological)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Types "W1", Enter, and Escape at the map, round and round; the time from handing out the
// Enter to the wait at the finished map frame is one search pass. Nothing is shown.
class SearchPassDisplay : public platform::Display {
  public:
    void present(platform::ScreenMode, const platform::TextConsole&,
                 const platform::GraphicsSurface&) override {}
    platform::Key wait_key() override {
        const std::array<std::uint8_t, 4> keys = {'W', '1', platform::kKeyEnter,
                                                  platform::kKeyEscape};
        const std::uint8_t key = keys[next_];
        next_ = (next_ + 1) % keys.size();
        if (key == platform::kKeyEnter) {
            entered_ = Clock::now();
        } else if (key == platform::kKeyEscape) {
            last_pass_ms = elapsed_ms(entered_, Clock::now());
        }
        return {key, 0};
    }
    double last_pass_ms = 0.0;

  private:
    std::size_t next_ = 0;
    Clock::time_point entered_{};
};

void BM_SearchPass(benchmark::State& state) {
    const BenchFolder folder;
    testing_support::write_file(folder.path() / "worldmap.dat",
                                testing_support::read_file(source_file("data/worldmap.dat")));
    testing_support::write_file(folder.path() / "location.dat",
                                testing_support::read_file(source_file("data/location.dat")));
    auto owned = std::make_unique<SearchPassDisplay>();
    SearchPassDisplay& display = *owned;
    platform::use_display(std::move(owned));
    qth.latitude = 47.6;
    qth.longitude = 122.33;
    std::snprintf(qth.callsign.data(), qth.callsign.size(), "%s", "W7");
    rebuild();
    save_map();
    platform::closegraph();
    mk_window();
    get_locations();

    std::vector<double> times;
    for (auto _ : state) {
        if (destination_search() == 0) {
            startgrf();
        }
        get_map();
        drawline();
        results();
        times.push_back(display.last_pass_ms);
        state.SetIterationTime(display.last_pass_ms / 1000.0);
    }
    const double ms = median(times);
    state.counters["pass_ms"] = ms;
    state.counters["goal_ms"] = 0.2;
    state.counters["ratio"] = ms / 0.2;
}
BENCHMARK(BM_SearchPass)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
