#include "terminal_graphics.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "colors.h"

namespace platform::terminal {
namespace {

constexpr char kEsc = '\x1b';
// Numbers in replies beyond this are nonsense; they are capped so nothing overflows.
constexpr int kMaxReplyNumber = 100000;
constexpr std::size_t kMaxReplyNumbers = 16;
constexpr std::size_t kKittyChunk = 4096;

void append_number(std::string& out, int value) {
    std::array<char, 16> digits{};
    const int n = std::snprintf(digits.data(), digits.size(), "%d", value);
    out.append(digits.data(), static_cast<std::size_t>(n));
}

// The numbers of a parameter string "a;b;c" (empty ones are 0).
struct Numbers {
    std::array<int, kMaxReplyNumbers> values{};
    std::size_t count = 0;
};

Numbers parse_numbers(std::string_view params) {
    Numbers numbers;
    if (params.empty()) {
        return numbers;
    }
    numbers.count = 1;
    for (const char c : params) {
        if (c == ';') {
            if (numbers.count == kMaxReplyNumbers) {
                break;
            }
            ++numbers.count;
        } else if (c >= '0' && c <= '9') {
            int& value = numbers.values[numbers.count - 1];
            value = std::min(value * 10 + (c - '0'), kMaxReplyNumber);
        }
    }
    return numbers;
}

// One reply: a control sequence (ESC [ params final) or the body of a string (ESC _ ... ESC \).
void take_csi(std::string_view params, char final_byte, TerminalReplies& replies) {
    const bool is_private = params.starts_with('?');
    const Numbers n = parse_numbers(is_private ? params.substr(1) : params);
    const auto& v = n.values;
    if (is_private && final_byte == 'c') {
        replies.attributes_seen = true;
        // The first number is the terminal class, the rest its features.
        for (std::size_t k = 1; k < n.count; ++k) {
            replies.sixel = replies.sixel || v[k] == 4;
        }
    } else if (is_private && final_byte == 'S' && n.count >= 4 && v[0] == 2 && v[1] == 0) {
        replies.sixel_max_width = v[2];
        replies.sixel_max_height = v[3];
    } else if (!is_private && final_byte == 't' && n.count >= 3) {
        if (v[0] == 6) {
            replies.cell_height = v[1];
            replies.cell_width = v[2];
        } else if (v[0] == 4) {
            replies.text_area_height = v[1];
            replies.text_area_width = v[2];
        }
    }
}

// The answer to the colour query: "1$r" and the SGR parameters in force, which hold the
// 24-bit background only where the terminal keeps 24-bit colour; or a palette entry.
void take_string(char kind, std::string_view body, ColorReplies& colors) {
    if (kind == 'P' && body.starts_with("1$r")) {
        for (const std::string_view rgb : {"48:2::1:2:3", "48:2:1:2:3", "48;2;1;2;3"}) {
            colors.direct = colors.direct || body.find(rgb) != std::string_view::npos;
        }
    } else if (kind == ']') {
        colors.palette_15 = colors.palette_15 || body.starts_with("4;15;rgb:");
        colors.palette_255 = colors.palette_255 || body.starts_with("4;255;rgb:");
    }
}

constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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

}  // namespace

TerminalReplies parse_replies(std::string_view bytes) {
    TerminalReplies replies;
    std::size_t i = 0;
    while (i < bytes.size() && !replies.attributes_seen) {
        if (bytes[i] != kEsc || i + 1 >= bytes.size()) {
            ++i;
            continue;
        }
        if (bytes[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F) {
                ++end;
            }
            if (end == bytes.size()) {
                break;
            }
            if (bytes[end] >= 0x40 && bytes[end] <= 0x7E) {
                take_csi(bytes.substr(i + 2, end - i - 2), bytes[end], replies);
                i = end + 1;
            } else {
                i = end;
            }
        } else if (bytes[i + 1] == 'P' || bytes[i + 1] == ']') {
            // A control string (DECRQSS answer) or an operating system command (palette
            // entry), ended by ST, or by BEL for the latter.
            std::size_t end = bytes.find("\x1b\\", i + 2);
            std::size_t terminator = 2;
            const std::size_t bell = bytes[i + 1] == ']' ? bytes.find('\a', i + 2) : bytes.npos;
            if (bell < end) {
                end = bell;
                terminator = 1;
            }
            if (end == std::string_view::npos) {
                break;
            }
            take_string(bytes[i + 1], bytes.substr(i + 2, end - i - 2), replies.colors);
            i = end + terminator;
        } else if (bytes[i + 1] == '_') {
            const std::size_t end = bytes.find("\x1b\\", i + 2);
            if (end == std::string_view::npos) {
                break;
            }
            const std::string_view body = bytes.substr(i + 2, end - i - 2);
            if (body.starts_with("Gi=31;") && body.substr(6).starts_with("OK")) {
                replies.kitty = true;
            }
            i = end + 2;
        } else {
            ++i;
        }
    }
    return replies;
}

GraphicsMode choose_graphics(const TerminalReplies& replies) {
    if (!replies.attributes_seen) {
        return GraphicsMode::half_blocks;
    }
    if (replies.kitty) {
        return GraphicsMode::kitty;
    }
    const bool limit_known = replies.sixel_max_width > 0 && replies.sixel_max_height > 0;
    const bool fits = !limit_known || (replies.sixel_max_width >= kGraphicsWidth &&
                                       replies.sixel_max_height >= kGraphicsHeight);
    return replies.sixel && fits ? GraphicsMode::sixel : GraphicsMode::half_blocks;
}

TerminalPixels terminal_pixels(int columns, int rows, int ioctl_width, int ioctl_height,
                               const TerminalReplies& replies) {
    TerminalPixels pixels{columns, rows, 0, 0};
    if (ioctl_width > 0 && ioctl_height > 0) {
        pixels.width = ioctl_width;
        pixels.height = ioctl_height;
    } else if (replies.cell_width > 0 && replies.cell_height > 0) {
        pixels.width = replies.cell_width * columns;
        pixels.height = replies.cell_height * rows;
    } else if (replies.text_area_width > 0 && replies.text_area_height > 0) {
        pixels.width = replies.text_area_width;
        pixels.height = replies.text_area_height;
    }
    return pixels;
}

int sixel_scale(const TerminalPixels& terminal, const TerminalReplies& replies) {
    int scale = 1;
    if (terminal.width > 0 && terminal.height > 0 && terminal.rows > 1) {
        // The picture ends above the last row, so that the cursor below it scrolls nothing.
        const int usable_height = terminal.height / terminal.rows * (terminal.rows - 1);
        scale = std::min(terminal.width / kGraphicsWidth, usable_height / kGraphicsHeight);
    }
    if (replies.sixel_max_width > 0 && replies.sixel_max_height > 0) {
        scale = std::min({scale, replies.sixel_max_width / kGraphicsWidth,
                          replies.sixel_max_height / kGraphicsHeight});
    }
    return std::max(scale, 0);
}

std::string encode_sixel(const GraphicsSurface& graphics, int scale) {
    scale = std::clamp(scale, 1, 16);
    const int width = kGraphicsWidth * scale;
    const int height = kGraphicsHeight * scale;
    std::string out = "\x1bP0;1;0q\"1;1;";
    append_number(out, width);
    out += ';';
    append_number(out, height);
    for (int c = 0; c < 16; ++c) {
        const Rgb rgb = kPalette[static_cast<std::size_t>(c)];
        out += '#';
        append_number(out, c);
        out += ";2;";
        append_number(out, percent(rgb.r));
        out += ';';
        append_number(out, percent(rgb.g));
        out += ';';
        append_number(out, percent(rgb.b));
    }
    // One picture row as shown colours, magnified across.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(6) * width);
    std::vector<char> sixels(static_cast<std::size_t>(width));
    for (int band = 0; band * 6 < height; ++band) {
        const int band_rows = std::min(6, height - band * 6);
        std::array<bool, 16> present{};
        for (int r = 0; r < band_rows; ++r) {
            const int y = (band * 6 + r) / scale;
            for (int x = 0; x < width; ++x) {
                const auto color = static_cast<std::uint8_t>(graphics.shown_color(x / scale, y));
                rows[static_cast<std::size_t>(r) * width + x] = color;
                present[color] = true;
            }
        }
        bool first = true;
        for (int c = 0; c < 16; ++c) {
            if (!present[static_cast<std::size_t>(c)]) {
                continue;
            }
            if (!first) {
                out += '$';
            }
            first = false;
            out += '#';
            append_number(out, c);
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

std::string encode_kitty(const GraphicsSurface& graphics, int columns, int rows) {
    std::string rgb;
    rgb.reserve(static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight * 3);
    for (int y = 0; y < kGraphicsHeight; ++y) {
        for (int x = 0; x < kGraphicsWidth; ++x) {
            const Rgb c = kPalette[static_cast<std::size_t>(graphics.shown_color(x, y))];
            rgb += static_cast<char>(c.r);
            rgb += static_cast<char>(c.g);
            rgb += static_cast<char>(c.b);
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(rgb.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                  reinterpret_cast<const Bytef*>(rgb.data()), static_cast<uLong>(rgb.size()),
                  Z_BEST_SPEED) != Z_OK) {
        return {};
    }
    packed.resize(packed_size);
    const std::string payload = base64_encode(packed);
    std::string out = "\x1b_Ga=T,f=24,s=640,v=480,o=z,i=1,q=2,C=1,c=";
    append_number(out, std::max(columns, 1));
    out += ",r=";
    append_number(out, std::max(rows, 1));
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

}  // namespace platform::terminal
