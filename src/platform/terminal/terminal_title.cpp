#include "platform/terminal/terminal_title.h"

#include <cstdint>

#include "platform/model/text_console.h"

namespace platform::terminal {
namespace {

// A UTF-8 sequence at the start of some bytes: its length (0 for none) and whether it
// encodes a C1 control character.
struct Utf8 {
    std::size_t length = 0;
    bool control = false;
};

Utf8 utf8_at(std::string_view bytes) {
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
        return {};
    }
    if (bytes.size() < length) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return {};
        }
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past Unicode are no UTF-8.
    const std::uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < smallest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return {};
    }
    return {length, code < 0xA0};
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
            const Utf8 utf8 = utf8_at(title);
            if (utf8.length == 0) {
                piece = cp437_to_utf8(byte);
            } else {
                used = utf8.length;
                piece = utf8.control ? std::string_view() : title.substr(0, used);
            }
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
