#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>

#include "geo/getpixel_location.h"
#include "map/map_screen.h"
#include "map/sweep.h"
#include "platform/colors.h"
#include "platform/graphics.h"
#include "platform/host/file_handle.h"
#include "ui/state.h"

using namespace platform;

namespace {

struct SeaSeed {
    std::int16_t latitude;   // minutes, North positive
    std::int16_t longitude;  // minutes, East positive
};

// One seed inside every sea that the outlines can close off from the open ocean, which the
// first seed fills. The last one, the Adriatic, is left out for some home stations.
constexpr std::array<SeaSeed, 13> seas = {{
    {1200, -2400},  // North Atlantic
    {3600, -5100},  // Hudson Bay
    {2280, 3117},   // Caspian Sea, south
    {2550, 3020},   // Caspian Sea, middle
    {2620, 1860},   // Black Sea
    {1620, 3064},   // Persian Gulf
    {960, 2445},    // Red Sea
    {2100, 1100},   // Mediterranean, Ionian Sea
    {2330, 360},    // Mediterranean, west basin
    {3360, 1080},   // Baltic Sea
    {2400, 8100},   // Sea of Japan
    {1440, -5520},  // Gulf of Mexico
    {2500, 1060},   // Adriatic Sea
}};
constexpr std::size_t kAlwaysFilledSeas = 12;

constexpr int kOutlineColor = kCyan;
constexpr int kLandColor = kBrown;
constexpr int kSeaColor = kBlue;
constexpr int kSolidFill = 1;
// Pen codes above this start a new polyline.
constexpr std::int16_t kLastPenDownCode = 5;
// Outline points closer than this on both axes are simply joined.
constexpr int kJumpPixels = 50;
constexpr double kRimRadius = 199.5;

constexpr std::size_t kRecordBytes = 6;
using Record = std::array<unsigned char, kRecordBytes>;

// The 16-bit field at offset, least significant byte first whatever the host's byte order.
std::int16_t field(const Record& record, std::size_t offset) {
    return static_cast<std::int16_t>(record[offset] | (record[offset + 1] << 8));
}

// Truncates a pixel coordinate toward zero. The value is pinned to the 16-bit range first
// so that a damaged radius never reaches an undefined conversion; a NaN goes to the top end.
int to_pixel(double value) {
    if (std::isnan(value)) {
        return 32767;
    }
    return static_cast<int>(value < -32768.0 ? -32768.0 : value > 32767.0 ? 32767.0 : value);
}

// Distance of a pixel from the map centre. The squares are summed in 32 bits; a pixel so far
// off the surface that the sum would not fit counts as the farthest one.
double centre_distance(std::int32_t px, std::int32_t py) {
    const std::int64_t dx = std::int64_t{px} - xcenter;
    const std::int64_t dy = std::int64_t{py} - ycenter;
    const auto sum = static_cast<std::int32_t>(
        std::min<std::int64_t>(dx * dx + dy * dy, std::numeric_limits<std::int32_t>::max()));
    return std::sqrt(static_cast<double>(sum));
}

// One part of a sweep: the bearings start + step * k at the swept angles offset + k, for
// k = 1, 2, ... while k < bound.
struct SweepPart {
    double start;
    double step;
    double bound;
    double offset;
};

// worldmap.dat taken a block of records at a time, front to back: as many whole records as
// the reads so far have brought. A piece shorter than a record at the end (or before a read
// error) ends the outline.
class RecordReader {
  public:
    static constexpr std::size_t kBlock = 4096;

    explicit RecordReader(std::FILE* file) : file_(file) {}

    // The next records; empty at the end of the outline.
    std::span<const Record> next() {
        auto* bytes = reinterpret_cast<unsigned char*>(records_.data());
        // The piece of a record that the last read ended in comes first.
        const std::size_t done = whole_ * kRecordBytes;
        std::memmove(bytes, bytes + done, filled_ - done);
        filled_ -= done;
        whole_ = 0;
        while (filled_ < kRecordBytes) {
            const std::size_t got =
                std::fread(bytes + filled_, 1, sizeof records_ - filled_, file_);
            if (got == 0) {
                return {};
            }
            filled_ += got;
        }
        whole_ = filled_ / kRecordBytes;
        return std::span(records_).first(whole_);
    }

  private:
    std::FILE* file_;
    std::array<Record, kBlock> records_{};
    std::size_t filled_ = 0;  // bytes
    std::size_t whole_ = 0;   // records handed out by the last next()
};

void draw_outlines(std::FILE* infile) {
    std::int32_t lastx = 0;
    std::int32_t lasty = 0;
    // The last point; its bearing is worked out only for a sweep, and kept when the last
    // sweep ended on it, as sweeps at every record do.
    MapPoint last{};
    bool last_bearing_known = false;
    double last_bearing = 0.0;
    bool first = true;
    RecordReader records(infile);
    // The points of a block are projected together, one after the other without drawing in
    // between, so that the processor works on several at once; the short lines between them
    // are drawn as polylines, each as long as it runs.
    std::array<MapPoint, RecordReader::kBlock> points;
    std::array<PixelPoint, RecordReader::kBlock> polyline;
    std::size_t polyline_length = 0;
    const auto draw_polyline = [&] {
        if (polyline_length != 0) {
            lineto_each(std::span(polyline).first(polyline_length));
            polyline_length = 0;
        }
    };
    for (std::span<const Record> block = records.next(); !block.empty(); block = records.next()) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            points[i] = {0, 0, field(block[i], 2), field(block[i], 4)};
        }
        map_points(std::span(points).first(block.size()));
        for (std::size_t i = 0; i < block.size(); ++i) {
            const MapPoint& point = points[i];
            const int x = point.x;
            const int y = point.y;
            // The file should open with a pen-up record; if it does not, its first point
            // starts the first polyline all the same.
            const bool pen_up = first || field(block[i], 0) > kLastPenDownCode;
            first = false;
            bool swept = false;
            if (pen_up) {
                draw_polyline();
                putpixel(x, y, kOutlineColor);
                moveto(x, y);
            } else if (std::abs(x - lastx) < kJumpPixels && std::abs(y - lasty) < kJumpPixels) {
                polyline[polyline_length++] = {x, y};
            } else {
                draw_polyline();
                const double radius = centre_distance(lastx, lasty);
                const std::int32_t newx = x;
                const std::int32_t newy = y;
                const double newradius = centre_distance(newx, newy);
                if (both_on_rim(radius, newradius)) {
                    // Across the rim without a line; the next point is still judged against
                    // the last point drawn.
                    moveto(x, y);
                    continue;
                }
                const double from = last_bearing_known ? last_bearing : map_point_bearing(last);
                const double to = map_point_bearing(point);
                const SweepPath path = sweep(from, to, radius, newradius);
                lineto_each(path.points());
                lineto(x, y);
                last_bearing = to;
                swept = true;
            }
            lastx = x;
            lasty = y;
            last = point;
            last_bearing_known = swept;
        }
        draw_polyline();
    }
}

void fill_sea(const SeaSeed& seed) {
    getpixel_location(seed.latitude, seed.longitude, 0);
    floodfill(x, y, kOutlineColor);
}

// The sine and cosine of a turn of k degrees (k * pi / 180 with the program's pi), for k up
// to a whole circle, as floats, kept apart so that a sweep reads them sixteen at a time; the
// padding past a whole circle lets the last sixteen start at any turn.
constexpr int kDegreeTurns = 361;
constexpr std::size_t kTurnLanes = 8;
struct DegreeTurns {
    std::array<float, kDegreeTurns + 2 * kTurnLanes - 1> sin;
    std::array<float, kDegreeTurns + 2 * kTurnLanes - 1> cos;
};

const DegreeTurns& degree_turns() {
    static const DegreeTurns turns = [] {
        DegreeTurns t{};
        for (std::size_t k = 0; k < kDegreeTurns; ++k) {
            const double angle = static_cast<double>(k) * kPi / 180.0;
            t.sin[k] = static_cast<float>(std::sin(angle));
            t.cos[k] = static_cast<float>(std::cos(angle));
        }
        return t;
    }();
    return turns;
}

// Adding and taking away 1.5 * 2^23 rounds a float of magnitude below 2^22 to the nearest
// whole number.
constexpr float kRoundingShift = 12582912.0F;

// One part of a sweep: its bearings start + step * k at radii radius + (offset + k) * inc,
// k = 1, 2, ..., around xc, yc. The turned point k is (xc + rho * (sin_start cos k +
// sin_step sin k), yc - rho * (cos_start cos k + cos_step sin k)) with rho = base + k * inc,
// all in floats.
struct TurnedPart {
    double start, step, radius, offset, inc;
    double xc, yc;
    float base, inc_f, sin_start, sin_step, cos_start, cos_step, xc_f, yc_f;
    float guard;
};

// The point k of a part as the exact functions give it, which every other way must match.
SweepPoint exact_point(const TurnedPart& p, std::size_t k) {
    const double rho = p.radius + (p.offset + static_cast<double>(k)) * p.inc;
    const double theta = (p.start + p.step * static_cast<double>(k)) * kPi / 180.0;
    return {to_pixel(p.xc + rho * std::sin(theta)), to_pixel(p.yc - rho * std::cos(theta))};
}

using Floats = float __attribute__((vector_size(kTurnLanes * sizeof(float))));
using Ints = std::int32_t __attribute__((vector_size(kTurnLanes * sizeof(std::int32_t))));
// All but a float's sign bit.
constexpr std::int32_t kMagnitudeBits = std::numeric_limits<std::int32_t>::max();

// The points k = 1, 2, ... of a part, sixteen at a time, each coordinate truncated. A turned
// coordinate within guard of a pixel edge may truncate otherwise than the exact one: those
// points are taken from the exact functions. On processors that have them each eight go
// through the wide registers together.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default"), optimize("fp-contract=fast")))
#endif
void turned_points(const TurnedPart& p, const DegreeTurns& turns, std::span<SweepPoint> out) {
    const std::size_t n = out.size();
    // The part's terms in registers for the whole loop, out of reach of the stores to out.
    const Floats base = Floats{} + p.base;
    const Floats inc = Floats{} + p.inc_f;
    const Floats xc = Floats{} + p.xc_f;
    const Floats yc = Floats{} + p.yc_f;
    const Floats sin_start = Floats{} + p.sin_start;
    const Floats sin_step = Floats{} + p.sin_step;
    const Floats cos_start = Floats{} + p.cos_start;
    const Floats cos_step = Floats{} + p.cos_step;
    const Floats guard = Floats{} + p.guard;
    // Two groups of eight a round, their steps side by side, so that neither waits on its own
    // results.
    constexpr std::size_t kRound = 2 * kTurnLanes;
    Floats k = {1.0F, 2.0F, 3.0F, 4.0F, 5.0F, 6.0F, 7.0F, 8.0F};
    for (std::size_t i = 0; i < n; i += kRound) {
        std::array<Floats, 2> px;
        std::array<Floats, 2> py;
        std::array<Ints, 2> near;
        for (std::size_t g = 0; g < 2; ++g) {
            Floats cos_k;
            Floats sin_k;
            std::memcpy(&cos_k, turns.cos.data() + i + g * kTurnLanes + 1, sizeof cos_k);
            std::memcpy(&sin_k, turns.sin.data() + i + g * kTurnLanes + 1, sizeof sin_k);
            const Floats rho = base + (k + static_cast<float>(g * kTurnLanes)) * inc;
            px[g] = xc + rho * (sin_start * cos_k + sin_step * sin_k);
            py[g] = yc - rho * (cos_start * cos_k + cos_step * sin_k);
        }
        for (std::size_t g = 0; g < 2; ++g) {
            // How far each lies from the nearest whole number, its sign cleared.
            const Floats ex = __builtin_bit_cast(
                Floats,
                __builtin_bit_cast(Ints, px[g] - ((px[g] + kRoundingShift) - kRoundingShift)) &
                    kMagnitudeBits);
            const Floats ey = __builtin_bit_cast(
                Floats,
                __builtin_bit_cast(Ints, py[g] - ((py[g] + kRoundingShift) - kRoundingShift)) &
                    kMagnitudeBits);
            near[g] = (ex <= guard) | (ey <= guard);
        }
        std::array<SweepPoint, kRound> round;
        for (std::size_t g = 0; g < 2; ++g) {
            const Ints xs = __builtin_convertvector(px[g], Ints);
            const Ints ys = __builtin_convertvector(py[g], Ints);
            // Pairs of x and y as the points lie in memory, paired within each half of the
            // registers (whole-register shuffles are slow on some processors): points 0, 1,
            // 4, 5 and 2, 3, 6, 7.
            const Ints even = __builtin_shufflevector(xs, ys, 0, 8, 1, 9, 4, 12, 5, 13);
            const Ints odd = __builtin_shufflevector(xs, ys, 2, 10, 3, 11, 6, 14, 7, 15);
            constexpr std::size_t kHalf = sizeof even / 2;
            const auto* even_bytes = reinterpret_cast<const unsigned char*>(&even);
            const auto* odd_bytes = reinterpret_cast<const unsigned char*>(&odd);
            SweepPoint* to = (n - i >= kRound ? &out[i] : round.data()) + g * kTurnLanes;
            std::memcpy(to, even_bytes, kHalf);
            std::memcpy(to + 2, odd_bytes, kHalf);
            std::memcpy(to + 4, even_bytes + kHalf, kHalf);
            std::memcpy(to + 6, odd_bytes + kHalf, kHalf);
        }
        const std::size_t count = std::min(kRound, n - i);
        if (count < kRound) {
            std::copy_n(round.begin(), count, out.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // Near an edge only now and then: the whole round is asked first.
        const auto quads =
            std::bit_cast<std::array<std::uint64_t, kTurnLanes / 2>>(near[0] | near[1]);
        if ((quads[0] | quads[1] | quads[2] | quads[3]) != 0) {
            for (std::size_t j = 0; j < count; ++j) {
                if (near[j / kTurnLanes][j % kTurnLanes] != 0) {
                    out[i + j] = exact_point(p, i + j + 1);
                }
            }
        }
        k += static_cast<float>(kRound);
    }
}

}  // namespace

bool both_on_rim(double radius, double new_radius) {
    return radius >= kRimRadius && new_radius > kRimRadius;
}

// A path is made for every jump near the antipode; its points are never cleared, only those
// that extend hands out are written and read.
SweepPath sweep(double last_bearing, double bearing, double radius, double new_radius) {
    SweepPath path;
    const double l = last_bearing;
    const double b = bearing;
    // Also refuses NaN: only bearings as the projection gives them keep a sweep under a turn.
    if (!(l >= 0.0 && l <= 360.0 && b >= 0.0 && b <= 360.0)) {
        return path;
    }

    // Decided on the new bearing first, then on the last; not always the shorter way round.
    enum class Way { clockwise, counterclockwise, split_at_east, clockwise_north, counter_north };
    const Way simple = b > l ? Way::clockwise : Way::counterclockwise;
    Way way = simple;
    if (b <= 90.0) {
        way = l >= 270.0 ? Way::clockwise_north : simple;
    } else if (b <= 180.0) {
        way = l < 90.0 ? Way::split_at_east : simple;
    } else if (b > 270.0) {
        way = l <= 90.0 ? Way::counter_north : simple;
    }

    std::array<SweepPart, 2> parts{};
    std::size_t part_count = 1;
    double angle = 0.0;
    switch (way) {
        case Way::clockwise:
            angle = b - l;
            parts[0] = {l, 1.0, angle, 0.0};
            break;
        case Way::counterclockwise:
            angle = l - b;
            parts[0] = {l, -1.0, angle, 0.0};
            break;
        case Way::split_at_east:
            angle = b - l;
            parts = {{{l, 1.0, 90.0 - l, 0.0}, {90.0, 1.0, b - 90.0, 90.0 - l}}};
            part_count = 2;
            break;
        case Way::clockwise_north:
            angle = 360.0 - l + b;
            parts = {{{l, 1.0, 360.0 - l, 0.0}, {0.0, 1.0, b, 360.0 - l}}};
            part_count = 2;
            break;
        case Way::counter_north:
            angle = 360.0 - b + l;
            parts = {{{l, -1.0, l, 0.0}, {360.0, -1.0, 360.0 - b, l}}};
            part_count = 2;
            break;
    }
    if (angle == 0.0) {
        return path;
    }

    const double inc = (new_radius - radius) / angle;
    const DegreeTurns& turns = degree_turns();
    const double xc = xcenter;
    const double yc = ycenter;
    // Every radius of the sweep lies within reach of the centre. A turned coordinate in floats
    // is off the exact one by at most 2^-24 (12 reach + |xc|) (x; y alike with |yc|), with or
    // without fused multiply-adds: 6 reach from rho's roundings, 4 reach from the sine and
    // cosine rounded to floats and their sum, then reach and reach + |xc| from the product
    // and the sum. The exact one's own roundings in doubles lie far below 1e-9. The guard is
    // twice the bound plus 1e-9. Far from the centre, and for radii that are not numbers, the
    // exact functions decide every point.
    const double reach = std::max(std::fabs(radius), std::fabs(new_radius));
    const double span = reach + std::fabs(xc) + std::fabs(yc);
    const bool turned = span < 4096.0;
    const auto guard = static_cast<float>(
        std::ldexp(12.0 * reach + std::max(std::fabs(xc), std::fabs(yc)), -23) + 1e-9);
    for (const SweepPart& part : std::span(parts).first(part_count)) {
        // k = 1, 2, ... while k < bound, never more than a turn.
        const int steps =
            part.bound > 1.0
                ? static_cast<int>(std::min(std::ceil(part.bound) - 1.0, kDegreeTurns - 1.0))
                : 0;
        const std::span<SweepPoint> out = path.extend(static_cast<std::size_t>(steps));
        // The sine and cosine of each bearing are turned on from the start a degree at a
        // time, all points in one pass; the exact functions decide wherever that could move
        // a pixel.
        const double start = part.start * kPi / 180.0;
        const double sin_start = std::sin(start);
        const double cos_start = std::cos(start);
        const TurnedPart p = {
            part.start,
            part.step,
            radius,
            part.offset,
            inc,
            xc,
            yc,
            static_cast<float>(radius + part.offset * inc),
            static_cast<float>(inc),
            static_cast<float>(sin_start),
            static_cast<float>(part.step * cos_start),
            static_cast<float>(cos_start),
            static_cast<float>(-part.step * sin_start),
            static_cast<float>(xc),
            static_cast<float>(yc),
            guard,
        };
        if (turned) {
            turned_points(p, turns, out);
            continue;
        }
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = exact_point(p, i + 1);
        }
    }
    return path;
}

void drawmap() {
    {
        const FileHandle infile = open_file("worldmap.dat", "rb");
        if (!infile) {
            std::snprintf(exitmessage.data(), exitmessage.size(), "%s",
                          "\"Drawmap\" Can't open worldmap.dat ");
            quit();
        }
        // Land everywhere inside the rim, the compass ticks included; the seas come last.
        setfillstyle(kSolidFill, kLandColor);
        floodfill(xcenter, ycenter, kOutlineColor);
        // Outlines in the rim's colour, so that together they bound the sea fills.
        setcolor(kOutlineColor);
        draw_outlines(infile.get());
    }

    setfillstyle(kSolidFill, kSeaColor);
    for (const SeaSeed& seed : std::span(seas).first(kAlwaysFilledSeas)) {
        fill_sea(seed);
    }
    // Seen from this part of the South Pacific the Adriatic lies close to the antipode, where
    // its outline is squeezed against the rim; its seed is left out there.
    const bool adriatic_squeezed =
        qth.latitude < -20.0 && qth.latitude > -40.0 && qth.longitude > 160.0;
    if (!adriatic_squeezed) {
        fill_sea(seas[kAlwaysFilledSeas]);
    }
}
