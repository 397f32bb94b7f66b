#include "platform/terminal/terminal_graphics.h"

#include <algorithm>
#include <array>

#include "platform/terminal/terminal_image.h"

namespace platform::terminal {
namespace {

constexpr char kEsc = '\x1b';
// Numbers in replies beyond this are nonsense; they are capped so nothing overflows.
constexpr int kMaxReplyNumber = 100000;
constexpr std::size_t kMaxReplyNumbers = 16;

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
    } else if (is_private && final_byte == 'S' && n.count >= 3 && v[0] == 1 && v[1] == 0) {
        replies.sixel_registers = v[2];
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
    return image_placement(terminal, replies, GraphicsMode::sixel).scale;
}

}  // namespace platform::terminal
