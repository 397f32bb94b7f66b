// Code page 437: the PC's character set, which the screens and the records' texts are in.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// UTF-8 for a code-page-437 byte, as the PC shows it.
std::string_view cp437_to_utf8(std::uint8_t byte);

}  // namespace platform
