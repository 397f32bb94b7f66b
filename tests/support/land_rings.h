// The Natural Earth land rings as published (tests/data/land_rings.dat) and the way back
// from a point of an azimuthal-equidistant map to the earth: what the map tests judge the
// drawn maps by, independently of the code that draws them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace testing_support {

inline constexpr double kDegree = std::numbers::pi / 180.0;

// Longitude brought into -180 to 180 degrees.
inline double wrap(double degrees) {
    return degrees - 360.0 * std::floor((degrees + 180.0) / 360.0);
}

struct LatLon {
    double lat = 0;  // degrees, North positive
    double lon = 0;  // degrees, East positive
};

// The land as published, from tests/data/land_rings.dat (written by make_worldmap.py): a
// little-endian uint32 ring count, then per ring a uint32 point count and the points, each
// int32 latitude and int32 longitude in millionths of a degree, North and East positive;
// every ring ends on its first point. Some rings cross the 180th meridian and Antarctica's
// coast goes round the South Pole, so a point is tested on the sphere, even-odd: the ray runs
// from the point due south to the pole and the edges crossing it are counted, each edge
// taking the short way in longitude; the pole itself lies inside every ring that goes round
// it (Antarctica's coast, and a small ring close round the pole as well).
class LandRings {
  public:
    static std::optional<LandRings> load(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                               std::istreambuf_iterator<char>());
        std::size_t pos = 0;
        const auto take = [&](std::uint32_t& value) {
            if (bytes.size() - pos < 4) {
                return false;
            }
            value = static_cast<std::uint32_t>(bytes[pos]) | bytes[pos + 1] << 8 |
                    bytes[pos + 2] << 16 | static_cast<std::uint32_t>(bytes[pos + 3]) << 24;
            pos += 4;
            return true;
        };
        const auto signed_degrees = [](std::uint32_t raw) {
            return static_cast<std::int32_t>(raw) / 1e6;
        };
        LandRings land;
        std::uint32_t rings = 0;
        if (!take(rings)) {
            return std::nullopt;
        }
        for (std::uint32_t r = 0; r < rings; ++r) {
            std::uint32_t count = 0;
            if (!take(count) || count > (bytes.size() - pos) / 8) {
                return std::nullopt;
            }
            LatLon previous;
            double turn = 0.0;  // longitude covered going round the ring
            for (std::uint32_t k = 0; k < count; ++k) {
                std::uint32_t lat = 0, lon = 0;
                take(lat);
                take(lon);
                const LatLon point{signed_degrees(lat), signed_degrees(lon)};
                if (k > 0) {
                    turn += land.add_edge(previous, point);
                }
                previous = point;
            }
            land.round_pole_ += std::abs(turn) > 180.0 ? 1 : 0;
        }
        return pos == bytes.size() ? std::optional<LandRings>(std::move(land)) : std::nullopt;
    }

    bool is_land(LatLon p) const {
        const double lon = wrap(p.lon);
        int crossings = round_pole_;
        for (const std::uint32_t index : buckets_[bucket(lon)]) {
            const Edge& e = edges_[index];
            const double west = wrap(e.from.lon - lon);
            const double east = west + e.span;
            if ((west < 0) != (east < 0) &&
                e.from.lat + (e.to.lat - e.from.lat) * west / (west - east) < p.lat) {
                ++crossings;
            }
        }
        return crossings % 2 == 1;
    }

  private:
    // Strips of longitude; every edge is listed in each strip its longitudes reach, so a
    // point needs to look only at the edges of its own strip.
    static constexpr int kBuckets = 1440;

    struct Edge {
        LatLon from, to;
        double span;  // longitude from `from` to `to` the short way, degrees
    };

    static int bucket(double lon) {
        const int raw = static_cast<int>(std::floor((lon + 180.0) * kBuckets / 360.0));
        return ((raw % kBuckets) + kBuckets) % kBuckets;
    }

    // Returns the edge's longitude span, the short way.
    double add_edge(LatLon from, LatLon to) {
        const double span = wrap(to.lon - from.lon);
        const auto index = static_cast<std::uint32_t>(edges_.size());
        edges_.push_back({from, to, span});
        const double west = std::min(from.lon, from.lon + span);
        const double east = std::max(from.lon, from.lon + span);
        const int first = static_cast<int>(std::floor((west + 180.0) * kBuckets / 360.0));
        const int last = static_cast<int>(std::floor((east + 180.0) * kBuckets / 360.0));
        for (int b = first; b <= last; ++b) {
            buckets_[((b % kBuckets) + kBuckets) % kBuckets].push_back(index);
        }
        return span;
    }

    std::vector<Edge> edges_;
    int round_pole_ = 0;  // rings that go round the South Pole
    std::vector<std::vector<std::uint32_t>> buckets_ =
        std::vector<std::vector<std::uint32_t>>(kBuckets);
};

inline const LandRings& land() {
    static const std::optional<LandRings> rings =
        LandRings::load(std::filesystem::path(TALVOREN_SOURCE_DIR) / "tests/data/land_rings.dat");
    if (!rings) {
        throw std::runtime_error("tests/data/land_rings.dat is missing or damaged");
    }
    return *rings;
}

// Where a point of an azimuthal-equidistant map centred on home lies on the earth (degrees,
// East positive): dx, dy are its offset from the map's centre (y downwards) and radius the
// distance of the antipode, in the same unit. Worked with vectors, so that a home station at
// a pole, where "north" is the direction of the meridian opposite its own, stays well defined.
inline LatLon earth_position(double dx, double dy, double radius, LatLon home) {
    const double angle = std::hypot(dx, dy) / radius * std::numbers::pi;
    const double azimuth = std::atan2(dx, -dy);
    const double phi = home.lat * kDegree, lambda = home.lon * kDegree;
    const std::array<double, 3> up{std::cos(phi) * std::cos(lambda),
                                   std::cos(phi) * std::sin(lambda), std::sin(phi)};
    const std::array<double, 3> north{-std::sin(phi) * std::cos(lambda),
                                      -std::sin(phi) * std::sin(lambda), std::cos(phi)};
    const std::array<double, 3> east{-std::sin(lambda), std::cos(lambda), 0.0};
    std::array<double, 3> p{};
    for (int i = 0; i < 3; ++i) {
        p[i] = std::cos(angle) * up[i] +
               std::sin(angle) * (std::cos(azimuth) * north[i] + std::sin(azimuth) * east[i]);
    }
    return {std::atan2(p[2], std::hypot(p[0], p[1])) / kDegree, std::atan2(p[1], p[0]) / kDegree};
}

}  // namespace testing_support
