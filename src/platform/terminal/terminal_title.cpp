#include "platform/terminal/terminal_title.h"

#include <cstdint>

#include "platform/model/cp437.h"

namespace platform::terminal {

std::string title_sequence(std::string_view title) {
    std::string text;
    while (!title.empty()) {
        const auto byte = static_cast<std::uint8_t>(title[0]);
        std::string_view piece;
        std::size_t used = 1;
        if (byte >= 0x20 && byte < 0x7F) {
            piece = title.substr(0, 1);
        } else if (byte >= 0x80) {
            const Utf8At utf8 = utf8_at(title);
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
