#include "terminal_title.h"

#include <cstdint>

#include "text_console.h"

namespace platform::terminal {
namespace {

// The length of the UTF-8 sequence at the start of `bytes` that encodes a character other
// than a control character, or 0.
std::size_t utf8_length(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (bytes.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    // Overlong forms, surrogates, code points past Unicode and the C1 controls.
    const std::uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < smallest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF ||
        code < 0xA0) {
        return 0;
    }
    return length;
}

}  // namespace

std::string title_sequence(std::string_view title) {
    std::string text;
    while (!title.empty()) {
        const auto byte = static_cast<std::uint8_t>(title[0]);
        std::string_view piece;
        std::size_t used = 1;
        if (byte >= 0x20 && byte < 0x7F) {
            piece = title.substr(0, 1);
        } else if (byte >= 0x80) {
            used = utf8_length(title);
            piece = used > 0 ? title.substr(0, used) : cp437_to_utf8(byte);
            used = used > 0 ? used : 1;
        }
        if (text.size() + piece.size() > kMaxTitleBytes) {
            break;
        }
        text += piece;
        title.remove_prefix(used);
    }
    return "\x1b]2;" + text + "\x07";
}

}  // namespace platform::terminal
