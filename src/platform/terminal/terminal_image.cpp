#include "platform/terminal/terminal_image.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/colors.h"
#include "platform/model/picture_scale.h"

namespace platform::terminal {
namespace {

constexpr std::size_t kKittyChunk = 4096;
constexpr int kMaxScale = 16;
constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void append_number(std::string& out, int value) {
    std::array<char, 16> digits{};
    const int n = std::snprintf(digits.data(), digits.size(), "%d", value);
    out.append(digits.data(), static_cast<std::size_t>(n));
}

// Percent of full intensity, as sixel colour registers take it.
int percent(std::uint8_t value) {
    return (value * 100 + 127) / 255;
}

void append_sixel_run(std::string& out, char sixel, int count) {
    if (count >= 4) {
        out += '!';
        append_number(out, count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

std::uint32_t argb(const Rgb& c) {
    return 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 |
           static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

Rgb rgb_of(std::uint32_t pixel) {
    return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
            static_cast<std::uint8_t>(pixel)};
}

// The picture shrunk by averaging to width x height, opaque ARGB row by row.
std::vector<std::uint32_t> shrunk_pixels(const GraphicsSurface& graphics, int width, int height) {
    std::vector<std::uint32_t> shown(static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight);
    for (int y = 0; y < kGraphicsHeight; ++y) {
        for (int x = 0; x < kGraphicsWidth; ++x) {
            shown[static_cast<std::size_t>(y) * kGraphicsWidth + static_cast<std::size_t>(x)] =
                argb(kPalette[static_cast<std::size_t>(graphics.shown_color(x, y))]);
        }
    }
    std::vector<std::uint32_t> shrunk(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height));
    area_average(shown, kGraphicsWidth, kGraphicsHeight, shrunk, width, height);
    return shrunk;
}

// A picture of `width` x `height` colour registers, register_at(x, y), in the colours of
// `palette`, as one sixel image.
template <typename RegisterAt>
std::string sixel_image(int width, int height, std::span<const Rgb> palette,
                        const RegisterAt& register_at) {
    std::string out = "\x1bP0;1;0q\"1;1;";
    append_number(out, width);
    out += ';';
    append_number(out, height);
    for (std::size_t c = 0; c < palette.size(); ++c) {
        out += '#';
        append_number(out, static_cast<int>(c));
        out += ";2;";
        append_number(out, percent(palette[c].r));
        out += ';';
        append_number(out, percent(palette[c].g));
        out += ';';
        append_number(out, percent(palette[c].b));
    }
    // One band of six picture rows as registers.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(6) * width);
    std::vector<char> sixels(static_cast<std::size_t>(width));
    std::vector<char> present(palette.size());
    for (int band = 0; band * 6 < height; ++band) {
        const int band_rows = std::min(6, height - band * 6);
        std::fill(present.begin(), present.end(), 0);
        for (int r = 0; r < band_rows; ++r) {
            for (int x = 0; x < width; ++x) {
                const auto color = static_cast<std::uint8_t>(register_at(x, band * 6 + r));
                rows[static_cast<std::size_t>(r) * width + x] = color;
                present[color] = 1;
            }
        }
        bool first = true;
        for (std::size_t c = 0; c < palette.size(); ++c) {
            if (present[c] == 0) {
                continue;
            }
            if (!first) {
                out += '$';
            }
            first = false;
            out += '#';
            append_number(out, static_cast<int>(c));
            for (int x = 0; x < width; ++x) {
                int bits = 0;
                for (int r = 0; r < band_rows; ++r) {
                    if (rows[static_cast<std::size_t>(r) * width + x] == c) {
                        bits |= 1 << r;
                    }
                }
                sixels[static_cast<std::size_t>(x)] = static_cast<char>(63 + bits);
            }
            // Trailing empty sixels need not be sent.
            int end = width;
            while (end > 0 && sixels[static_cast<std::size_t>(end - 1)] == '?') {
                --end;
            }
            for (int x = 0; x < end;) {
                int run = 1;
                while (x + run < end && sixels[static_cast<std::size_t>(x + run)] ==
                                            sixels[static_cast<std::size_t>(x)]) {
                    ++run;
                }
                append_sixel_run(out, sixels[static_cast<std::size_t>(x)], run);
                x += run;
            }
        }
        out += '-';
    }
    out += "\x1b\\";
    return out;
}

int distance2(const Rgb& p, const Rgb& q) {
    const int dr = p.r - q.r;
    const int dg = p.g - q.g;
    const int db = p.b - q.b;
    return dr * dr + dg * dg + db * db;
}

// Kitty commands sending `rgb` (width x height, 3 bytes a pixel) as image 1 at the cursor,
// with `placement` (further keys) after the cursor rule.
std::string kitty_image(std::string_view rgb, int width, int height, std::string_view placement) {
    uLongf packed_size = compressBound(static_cast<uLong>(rgb.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                  reinterpret_cast<const Bytef*>(rgb.data()), static_cast<uLong>(rgb.size()),
                  Z_BEST_SPEED) != Z_OK) {
        return {};
    }
    packed.resize(packed_size);
    const std::string payload = base64_encode(packed);
    std::string out = "\x1b_Ga=T,f=24,s=";
    append_number(out, width);
    out += ",v=";
    append_number(out, height);
    out += ",o=z,i=1,q=2,C=1";
    out += placement;
    for (std::size_t at = 0; at < payload.size() || at == 0; at += kKittyChunk) {
        const bool last = at + kKittyChunk >= payload.size();
        out += at == 0 ? ",m=" : "\x1b_Gm=";
        out += last ? '0' : '1';
        out += ';';
        out.append(payload, at, kKittyChunk);
        out += "\x1b\\";
    }
    return out;
}

void append_rgb(std::string& out, const Rgb& c) {
    out += static_cast<char>(c.r);
    out += static_cast<char>(c.g);
    out += static_cast<char>(c.b);
}

// The picture magnified `scale` times, 3 bytes a pixel.
std::string magnified_rgb(const GraphicsSurface& graphics, int scale) {
    std::string rgb;
    rgb.reserve(static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight * 3 *
                static_cast<std::size_t>(scale * scale));
    for (int y = 0; y < kGraphicsHeight * scale; ++y) {
        for (int x = 0; x < kGraphicsWidth * scale; ++x) {
            append_rgb(
                rgb,
                kPalette[static_cast<std::size_t>(graphics.shown_color(x / scale, y / scale))]);
        }
    }
    return rgb;
}

}  // namespace

ImagePlacement image_placement(const TerminalPixels& terminal, const TerminalReplies& replies,
                               GraphicsMode mode) {
    const bool sixel = mode == GraphicsMode::sixel;
    const bool known = terminal.columns > 0 && terminal.rows > 1 &&
                       terminal.width >= terminal.columns && terminal.height >= terminal.rows;
    const int cell_width = known ? terminal.width / terminal.columns : 0;
    const int cell_height = known ? terminal.height / terminal.rows : 0;
    // Whole cells; a sixel picture leaves the bottom row.
    const int text_width = known ? cell_width * terminal.columns : kGraphicsWidth;
    const int text_height =
        known ? cell_height * (terminal.rows - (sixel ? 1 : 0)) : kGraphicsHeight;
    int width = text_width;
    int height = text_height;
    if (sixel && replies.sixel_max_width > 0 && replies.sixel_max_height > 0) {
        width = std::min(width, replies.sixel_max_width);
        height = std::min(height, replies.sixel_max_height);
    }
    const Placement placed = place_picture(width, height);
    ImagePlacement placement;
    placement.width = placed.area.w;
    placement.height = placed.area.h;
    placement.scale = placed.scale;
    if (known) {
        placement.column = (text_width - placement.width) / 2 / cell_width + 1;
        placement.row = (text_height - placement.height) / 2 / cell_height + 1;
    }
    return placement;
}

std::string encode_sixel(const GraphicsSurface& graphics, int scale) {
    scale = std::clamp(scale, 1, kMaxScale);
    return sixel_image(kGraphicsWidth * scale, kGraphicsHeight * scale, kPalette,
                       [&](int x, int y) { return graphics.shown_color(x / scale, y / scale); });
}

std::string encode_sixel_shrunk(const GraphicsSurface& graphics, int width, int height,
                                int registers) {
    if (width < 1 || height < 1 || width > kGraphicsWidth || height > kGraphicsHeight) {
        return {};
    }
    const std::vector<std::uint32_t> shrunk = shrunk_pixels(graphics, width, height);
    // The PC's colours, where the picture is flat; then the commonest blends, at its edges.
    std::vector<Rgb> palette(kPalette.begin(), kPalette.end());
    std::unordered_map<std::uint32_t, int> register_of;
    for (std::size_t c = 0; c < kPalette.size(); ++c) {
        register_of.emplace(argb(kPalette[c]), static_cast<int>(c));
    }
    std::unordered_map<std::uint32_t, int> blends;
    for (const std::uint32_t pixel : shrunk) {
        if (!register_of.contains(pixel)) {
            ++blends[pixel];
        }
    }
    std::vector<std::pair<int, std::uint32_t>> commonest;
    for (const auto& [pixel, count] : blends) {
        commonest.emplace_back(-count, pixel);
    }
    std::sort(commonest.begin(), commonest.end());
    const std::size_t room =
        static_cast<std::size_t>(std::clamp(registers, 16, kMaxSixelRegisters)) - palette.size();
    for (std::size_t i = 0; i < std::min(room, commonest.size()); ++i) {
        register_of.emplace(commonest[i].second, static_cast<int>(palette.size()));
        palette.push_back(rgb_of(commonest[i].second));
    }
    std::vector<std::uint8_t> registers_at(shrunk.size());
    for (std::size_t i = 0; i < shrunk.size(); ++i) {
        auto it = register_of.find(shrunk[i]);
        if (it == register_of.end()) {
            const Rgb colour = rgb_of(shrunk[i]);
            int nearest = 0;
            for (std::size_t c = 1; c < palette.size(); ++c) {
                if (distance2(colour, palette[c]) <
                    distance2(colour, palette[static_cast<std::size_t>(nearest)])) {
                    nearest = static_cast<int>(c);
                }
            }
            it = register_of.emplace(shrunk[i], nearest).first;
        }
        registers_at[i] = static_cast<std::uint8_t>(it->second);
    }
    return sixel_image(width, height, palette, [&](int x, int y) {
        return registers_at[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
    });
}

std::string encode_kitty(const GraphicsSurface& graphics, int columns, int rows) {
    std::string cells = ",c=";
    append_number(cells, std::max(columns, 1));
    cells += ",r=";
    append_number(cells, std::max(rows, 1));
    return kitty_image(magnified_rgb(graphics, 1), kGraphicsWidth, kGraphicsHeight, cells);
}

std::string encode_kitty(const GraphicsSurface& graphics, const ImagePlacement& placement) {
    if (placement.scale >= 1) {
        const int scale = std::min(placement.scale, kMaxScale);
        return kitty_image(magnified_rgb(graphics, scale), kGraphicsWidth * scale,
                           kGraphicsHeight * scale, "");
    }
    if (placement.width < 1 || placement.height < 1 || placement.width > kGraphicsWidth ||
        placement.height > kGraphicsHeight) {
        return {};
    }
    std::string rgb;
    rgb.reserve(static_cast<std::size_t>(placement.width) * placement.height * 3);
    for (const std::uint32_t pixel : shrunk_pixels(graphics, placement.width, placement.height)) {
        append_rgb(rgb, rgb_of(pixel));
    }
    return kitty_image(rgb, placement.width, placement.height, "");
}

std::string image_commands(const GraphicsSurface& graphics, const ImagePlacement& placement,
                           GraphicsMode mode, const TerminalReplies& replies) {
    std::string image;
    if (mode == GraphicsMode::kitty) {
        image = encode_kitty(graphics, placement);
    } else if (mode == GraphicsMode::sixel) {
        image = placement.scale >= 1
                    ? encode_sixel(graphics, placement.scale)
                    : encode_sixel_shrunk(graphics, placement.width, placement.height,
                                          replies.sixel_registers);
    }
    if (image.empty()) {
        return image;
    }
    std::string out = "\x1b[";
    append_number(out, placement.row);
    out += ';';
    append_number(out, placement.column);
    out += 'H';
    return out + image;
}

std::string base64_encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        const auto b2 = static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64[b0 >> 2];
        out += kBase64[((b0 & 3) << 4) | (b1 >> 4)];
        out += kBase64[((b1 & 15) << 2) | (b2 >> 6)];
        out += kBase64[b2 & 63];
    }
    if (i + 1 == bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        out += kBase64[b0 >> 2];
        out += kBase64[(b0 & 3) << 4];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        out += kBase64[b0 >> 2];
        out += kBase64[((b0 & 3) << 4) | (b1 >> 4)];
        out += kBase64[(b1 & 15) << 2];
        out += '=';
    }
    return out;
}

}  // namespace platform::terminal
