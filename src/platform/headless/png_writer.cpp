#include "platform/headless/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "platform/host/file_handle.h"

namespace platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put_u32(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// Length, type, data and the CRC over type and data.
void put_chunk(Bytes& out, const char (&type)[5], const Bytes& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc =
        crc32(crc32(0L, Z_NULL, 0), out.data() + type_at, static_cast<uInt>(out.size() - type_at));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool write_indexed_png(const std::string& path, int width, int height,
                       std::span<const std::uint8_t> pixels, std::span<const Rgb> palette) {
    if (width < 1 || height < 1 || width > 65535 || height > 65535 || palette.empty() ||
        palette.size() > 256 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) ||
        std::any_of(pixels.begin(), pixels.end(),
                    [&](std::uint8_t index) { return index >= palette.size(); })) {
        return false;
    }

    Bytes header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    // Bit depth 8, colour type 3 (indexed), deflate, standard filtering, no interlace.
    header.insert(header.end(), {8, 3, 0, 0, 0});

    Bytes colours;
    for (const Rgb& c : palette) {
        colours.insert(colours.end(), {c.r, c.g, c.b});
    }

    // Every row starts with its filter type, 0 (none).
    const auto row_bytes = static_cast<std::size_t>(width);
    Bytes raw;
    raw.reserve((row_bytes + 1) * static_cast<std::size_t>(height));
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
        raw.push_back(0);
        const auto first = pixels.begin() + static_cast<std::ptrdiff_t>(row * row_bytes);
        raw.insert(raw.end(), first, first + static_cast<std::ptrdiff_t>(row_bytes));
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        return false;
    }
    packed.resize(packed_size);

    static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P',  'N',  'G',
                                                               '\r', '\n', 0x1A, '\n'};
    Bytes file(kSignature.begin(), kSignature.end());
    put_chunk(file, "IHDR", header);
    put_chunk(file, "PLTE", colours);
    put_chunk(file, "IDAT", packed);
    put_chunk(file, "IEND", {});

    FileHandle out = open_file(path.c_str(), "wb");
    if (!out) {
        return false;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out.get()) == file.size();
    // Closing flushes, so its failure is a failed write too.
    return std::fclose(out.release()) == 0 && written;
}

bool write_png(const GraphicsSurface& surface, const std::string& path) {
    std::vector<std::uint8_t> shown(surface.pixels(),
                                    surface.pixels() + kGraphicsWidth * kGraphicsHeight);
    std::replace(shown.begin(), shown.end(), std::uint8_t{0},
                 static_cast<std::uint8_t>(surface.background()));
    return write_indexed_png(path, kGraphicsWidth, kGraphicsHeight, shown, kPalette);
}

}  // namespace platform
