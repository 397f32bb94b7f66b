#include "wallmap/wallmap_data.h"

#include <cstdint>
#include <cstdlib>

#include "geo/azimuthal.h"

// The bytes of data/wallmap.dat, placed in the program by the assembler.
asm(".section .rodata\n"
    ".balign 16\n"
    ".globl talvoren_wallmap_begin\n"
    "talvoren_wallmap_begin:\n"
    ".incbin \"" TALVOREN_WALLMAP_DAT
    "\"\n"
    ".globl talvoren_wallmap_end\n"
    "talvoren_wallmap_end:\n"
    ".previous\n");
extern "C" const unsigned char talvoren_wallmap_begin[];
extern "C" const unsigned char talvoren_wallmap_end[];

namespace {

constexpr std::int32_t kMeridian = 180'000'000;  // millionths of a degree
constexpr std::int32_t kNearPole = -89'990'000;

class Reader {
  public:
    explicit Reader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    bool u32(std::uint32_t& value) {
        if (bytes_.size() - pos_ < 4) {
            return false;
        }
        value = static_cast<std::uint32_t>(bytes_[pos_]) | bytes_[pos_ + 1] << 8 |
                bytes_[pos_ + 2] << 16 | static_cast<std::uint32_t>(bytes_[pos_ + 3]) << 24;
        pos_ += 4;
        return true;
    }
    std::size_t left() const { return bytes_.size() - pos_; }

  private:
    std::span<const unsigned char> bytes_;
    std::size_t pos_ = 0;
};

struct Micro {
    std::int32_t lat, lon;
};

// An edge along the 180th meridian or round the South Pole is where the source cut a
// polygon, not a coast.
bool is_cut(Micro p, Micro q) {
    const bool along_meridian = std::abs(p.lon) == kMeridian && std::abs(q.lon) == kMeridian;
    const bool round_pole = p.lat <= kNearPole && q.lat <= kNearPole;
    return along_meridian || round_pole;
}

bool read_section(Reader& in, std::vector<EarthLine>& out, bool rings) {
    std::uint32_t count = 0;
    if (!in.u32(count)) {
        return false;
    }
    for (std::uint32_t r = 0; r < count; ++r) {
        std::uint32_t points = 0;
        if (!in.u32(points) || points > in.left() / 8) {
            return false;
        }
        std::vector<Micro> micro(points);
        for (Micro& m : micro) {
            std::uint32_t lat = 0, lon = 0;
            in.u32(lat);
            in.u32(lon);
            m = {static_cast<std::int32_t>(lat), static_cast<std::int32_t>(lon)};
        }
        if (rings && micro.size() > 1 && micro.front().lat == micro.back().lat &&
            micro.front().lon == micro.back().lon) {
            micro.pop_back();
        }
        EarthLine line;
        line.reserve(micro.size());
        for (std::size_t k = 0; k < micro.size(); ++k) {
            const Micro next = micro[(k + 1) % micro.size()];
            line.push_back(
                {to_unit_vector(micro[k].lat / 1e6, micro[k].lon / 1e6), !is_cut(micro[k], next)});
        }
        out.push_back(std::move(line));
    }
    return true;
}

}  // namespace

WallmapData decode_wallmap_data(std::span<const unsigned char> bytes) {
    Reader in(bytes);
    WallmapData data;
    if (!read_section(in, data.land, true) || !read_section(in, data.borders, false) ||
        in.left() != 0) {
        return {};
    }
    return data;
}

const WallmapData& builtin_wallmap_data() {
    static const WallmapData data = decode_wallmap_data(
        {talvoren_wallmap_begin,
         static_cast<std::size_t>(talvoren_wallmap_end - talvoren_wallmap_begin)});
    return data;
}
