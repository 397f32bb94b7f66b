#include "map/map_golden.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "geo/getpixel_location.h"
#include "map/map_screen.h"
#include "platform/graphics_surface.h"
#include "platform/screen.h"
#include "ui/state.h"

namespace map_golden {
namespace {

// FNV-1a, 64 bits.
class Fingerprint {
  public:
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ = (hash_ ^ bytes[i]) * 0x100000001B3ULL;
        }
    }
    template <typename T>
    void add(const T& value) {
        add(&value, sizeof value);
    }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::int16_t field(const std::string& file, std::size_t offset) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(file[offset]) |
                                     (static_cast<unsigned char>(file[offset + 1]) << 8));
}

void put_record(std::string& file, std::int16_t code, std::int16_t lat_min, std::int16_t lon_min) {
    for (const std::int16_t v : {code, lat_min, lon_min}) {
        file += static_cast<char>(v & 0xFF);
        file += static_cast<char>((v >> 8) & 0xFF);
    }
}

// Outline points scattered within twenty degrees of the home station's antipode, where
// neighbours land far apart on the disc: nearly every step jumps and is swept, in every
// direction of the sweep table. Integer arithmetic only, so the file is the same anywhere.
std::string sweep_outline(const Home& home) {
    const long lat_min = std::lround(-home.latitude * 60.0);
    long lon_min = std::lround(-home.longitude * 60.0) + 10800;  // East positive
    while (lon_min > 10800) {
        lon_min -= 21600;
    }
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245U + 12345U;
        return (seed >> 8) & 0xFFFF;
    };
    std::string file;
    for (int i = 0; i < 4000; ++i) {
        const std::uint32_t r = next();
        const bool exact = r % 8 == 0;
        // Close to the antipode, or up to 20 degrees from it, where the disc is less crowded.
        const long reach = r % 2 == 0 ? 240 : 1200;
        long lat = exact ? lat_min : lat_min + static_cast<long>(next() % (2 * reach + 1)) - reach;
        long lon = exact ? lon_min : lon_min + static_cast<long>(next() % (2 * reach + 1)) - reach;
        lat = std::max(-5400L, std::min(5400L, lat));
        if (lon > 10800) {
            lon -= 21600;
        } else if (lon < -10800) {
            lon += 21600;
        }
        const std::int16_t code = i == 0 || r % 37 == 0 ? 6 : 0;
        put_record(file, code, static_cast<std::int16_t>(lat), static_cast<std::int16_t>(lon));
    }
    return file;
}

void add_state(Fingerprint& f) {
    f.add(x);
    f.add(y);
    f.add(bearing);
    f.add(distance);
    f.add(xpointer);
    f.add(ypointer);
}

std::uint64_t map_fingerprint(const std::string& outline) {
    write_bytes("worldmap.dat", outline);
    startgrf();
    compass();
    drawmap();
    const platform::GraphicsSurface& s = platform::graphics_screen();
    Fingerprint f;
    f.add(s.pixels(),
          static_cast<std::size_t>(platform::kGraphicsWidth) * platform::kGraphicsHeight);
    add_state(f);
    f.add(s.position_x());
    f.add(s.position_y());
    f.add(s.color());
    f.add(s.fill_color());
    return f.value();
}

// Every outline point projected with and without the rim pointer.
std::uint64_t points_fingerprint(const std::string& outline) {
    xcenter = 239;
    ycenter = 239;
    Fingerprint f;
    for (std::size_t at = 0; at + 6 <= outline.size(); at += 6) {
        getpixel_location(field(outline, at + 2), field(outline, at + 4), 0);
        add_state(f);
        getpixel_location(field(outline, at + 2), field(outline, at + 4), 1);
        add_state(f);
    }
    return f.value();
}

}  // namespace

const char* kind_name(Kind kind) {
    switch (kind) {
        case Kind::map:
            return "map";
        case Kind::points:
            return "points";
        case Kind::sweeps:
            return "sweeps";
    }
    return "?";
}

std::vector<Home> cases() {
    std::vector<Home> all;
    // A grid over the globe: both poles, the equator and the antimeridian (180 West) included.
    for (int lat = -90; lat <= 90; lat += 15) {
        for (int lon = -165; lon <= 180; lon += 15) {
            all.push_back({Kind::map, double(lat), double(lon)});
        }
    }
    const Home specials[] = {
        // The antimeridian from the other side, and the poles at odd longitudes.
        {Kind::map, 0.0, -180.0},
        {Kind::map, 52.5, -180.0},
        {Kind::map, -41.3, -180.0},
        {Kind::map, 90.0, 37.5},
        {Kind::map, -90.0, -123.4},
        {Kind::map, 89.99, 0.0},
        {Kind::map, -89.99, 100.0},
        // Ordinary homes, and the edges of the rule that leaves the Adriatic unfilled.
        {Kind::map, 47.6, 122.33},
        {Kind::map, 51.5, 0.12},
        {Kind::map, -33.87, -151.21},
        {Kind::map, -30.0, 170.0},
        {Kind::map, -30.0, 160.0},
        {Kind::map, -20.0, 170.0},
        {Kind::map, -40.0, 170.0},
        {Kind::map, -25.0, 160.0001},
        {Kind::map, -41.67, 162.33},
    };
    all.insert(all.end(), std::begin(specials), std::end(specials));
    // Homes whose antipode lies exactly on a point of the shipped outline (a coast).
    constexpr std::array<std::array<int, 2>, 12> coast_points = {{
        {-970, 10800},
        {2968, -3818},
        {-448, 6437},
        {2283, 870},
        {1187, 5617},
        {2516, 725},
        {2306, 2932},
        {-1, -5495},
        {2869, -4175},
        {498, -4967},
        {4322, -5806},
        {4251, -1300},
    }};
    for (const auto& [lat_min, lon_min] : coast_points) {
        // The antipode is 180 degrees away in longitude; the home's longitude is West positive.
        const double east = lon_min / 60.0 + 180.0;
        const double home_east = east > 180.0 ? east - 360.0 : east;
        all.push_back({Kind::map, -lat_min / 60.0, -home_east});
    }
    const std::size_t map_count = all.size();
    // Every outline point for 20 of those homes, every kind among them.
    for (std::size_t i = 0; i < 20; ++i) {
        Home h = all[(i * 53) % map_count];
        if (i >= 16) {
            h = all[map_count - 1 - (i - 16) * 3];
        }
        h.kind = Kind::points;
        all.push_back(h);
    }
    // A scattered outline around the antipode, swept at almost every step.
    const Home sweep_homes[] = {
        {Kind::sweeps, 47.6, 122.33}, {Kind::sweeps, 0.0, 0.0},     {Kind::sweeps, 90.0, 0.0},
        {Kind::sweeps, -90.0, 45.0},  {Kind::sweeps, 60.0, -180.0}, {Kind::sweeps, -30.0, 170.0},
        {Kind::sweeps, 10.5, -95.25}, {Kind::sweeps, -62.0, 12.0},  {Kind::sweeps, 33.3, 180.0},
        {Kind::sweeps, 1.0, 179.0},
    };
    all.insert(all.end(), std::begin(sweep_homes), std::end(sweep_homes));
    return all;
}

std::uint64_t fingerprint(const Home& home, const std::filesystem::path& shipped_outline) {
    // Every case starts from the same program state, whatever ran before it.
    x = y = xpointer = ypointer = 0;
    bearing = distance = 0.0;
    qth = locations{};
    qth.latitude = home.latitude;
    qth.longitude = home.longitude;
    switch (home.kind) {
        case Kind::map:
            return map_fingerprint(read_bytes(shipped_outline));
        case Kind::points:
            return points_fingerprint(read_bytes(shipped_outline));
        case Kind::sweeps:
            return map_fingerprint(sweep_outline(home));
    }
    return 0;
}

std::string golden_line(const Home& home, std::uint64_t fingerprint) {
    std::array<char, 128> line{};
    std::snprintf(line.data(), line.size(), "%s %.17g %.17g %016llx", kind_name(home.kind),
                  home.latitude, home.longitude, static_cast<unsigned long long>(fingerprint));
    return line.data();
}

}  // namespace map_golden
