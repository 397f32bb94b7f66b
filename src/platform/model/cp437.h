// Code page 437: the PC's character set, which the screens and the records' texts are in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// UTF-8 for a code-page-437 byte, as the PC shows it.
std::string_view cp437_to_utf8(std::uint8_t byte);

// A UTF-8 sequence at the start of some bytes: its length (0 where none starts there: a
// malformed, overlong or surrogate form) and whether it encodes a C1 control character.
struct Utf8At {
    std::size_t length = 0;
    bool control = false;
};
Utf8At utf8_at(std::string_view bytes);

// A title's text (UTF-8, with record texts in it as the PC's bytes) as PC characters: UTF-8
// where it is valid, other bytes as PC characters; control characters are left out, and a
// character the PC lacks shows as '?'.
std::vector<std::uint8_t> pc_characters(std::string_view text);

}  // namespace platform
