#include <array>
#include <cstdint>
#include <string_view>

#include "platform/model/cp437.h"

namespace platform {

namespace {

// The glyphs the PC's character ROM shows for each byte. NUL and the non-breaking space
// at 0xFF look like blanks on the screen, so they are kept as plain blanks here.
// clang-format off
constexpr std::array<std::string_view, 256> kGlyphs = {{
    /* 0x00 */ " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    /* 0x10 */ "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    /* 0x20 */ " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    /* 0x30 */ "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    /* 0x40 */ "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    /* 0x50 */ "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    /* 0x60 */ "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    /* 0x70 */ "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    /* 0x80 */ "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    /* 0x90 */ "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    /* 0xa0 */ "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    /* 0xb0 */ "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    /* 0xc0 */ "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    /* 0xd0 */ "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    /* 0xe0 */ "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    /* 0xf0 */ "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
}};
// clang-format on

}  // namespace

std::string_view cp437_to_utf8(std::uint8_t byte) {
    return kGlyphs[byte];
}

Utf8At utf8_at(std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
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

std::vector<std::uint8_t> pc_characters(std::string_view text) {
    std::vector<std::uint8_t> characters;
    while (!text.empty()) {
        const auto byte = static_cast<std::uint8_t>(text[0]);
        const Utf8At utf8 = byte >= 0x80 ? utf8_at(text) : Utf8At{};
        if (utf8.length == 0) {
            if (byte >= 0x20 && byte != 0x7F) {
                characters.push_back(byte);
            }
            text.remove_prefix(1);
            continue;
        }
        if (!utf8.control) {
            const std::string_view character = text.substr(0, utf8.length);
            std::uint8_t pc = '?';
            for (int code = 1; code <= 0xFE; ++code) {
                if (kGlyphs[static_cast<std::size_t>(code)] == character) {
                    pc = static_cast<std::uint8_t>(code);
                    break;
                }
            }
            characters.push_back(pc);
        }
        text.remove_prefix(utf8.length);
    }
    return characters;
}

}  // namespace platform
