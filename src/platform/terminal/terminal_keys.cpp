#include "platform/terminal/terminal_keys.h"

#include <array>
#include <string_view>

#include "platform/model/text_console.h"

namespace platform {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
// Longer parameter strings are no key; they are read to their end and dropped.
constexpr std::size_t kMaxParams = 32;
// Replies are short; a longer string is no reply and is dropped at this length.
constexpr std::size_t kMaxString = 512;
constexpr std::uint8_t kBell = 0x07;

constexpr bool is_final(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}
constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// "ESC [ n ~" and its rxvt variants with ^ $ @ for Ctrl, Shift and both.
std::optional<std::uint8_t> numbered_key_scan(int number) {
    switch (number) {
        case 1:
        case 7:
            return kScanHome;
        case 2:
            return kScanInsert;
        case 3:
            return kScanDelete;
        case 4:
        case 8:
            return kScanEnd;
        case 5:
            return kScanPgUp;
        case 6:
            return kScanPgDn;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return static_cast<std::uint8_t>(kScanF1 + (number - 11));
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return static_cast<std::uint8_t>(kScanF6 + (number - 17));
        default:
            return std::nullopt;
    }
}

// Final letters shared by "ESC [" and "ESC O" (lower-case arrows are rxvt's Shift and Ctrl).
std::optional<std::uint8_t> lettered_key_scan(char final_byte) {
    switch (final_byte) {
        case 'A':
        case 'a':
            return kScanUp;
        case 'B':
        case 'b':
            return kScanDown;
        case 'C':
        case 'c':
            return kScanRight;
        case 'D':
        case 'd':
            return kScanLeft;
        case 'H':
            return kScanHome;
        case 'F':
            return kScanEnd;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return static_cast<std::uint8_t>(kScanF1 + (final_byte - 'P'));
        default:
            return std::nullopt;
    }
}

// Alt+L and Alt+S as CSI u and as modifyOtherKeys send them: the key's character, then 3
// for Alt.
struct AltLetter {
    std::string_view params;
    char final_byte;
    std::uint8_t scan;
};
constexpr std::array<AltLetter, 4> kAltLetters = {{
    {"108;3", 'u', kScanAltL},
    {"115;3", 'u', kScanAltS},
    {"27;3;108", '~', kScanAltL},
    {"27;3;115", '~', kScanAltS},
}};

// The first parameter of "n;m" or "n:x;m", 1 when empty; nullopt when the string holds
// anything but digits and separators. Modifiers after the first ';' are ignored.
std::optional<int> first_parameter(std::string_view params) {
    int value = 0;
    bool any = false;
    std::size_t i = 0;
    for (; i < params.size() && is_digit(params[i]); ++i) {
        if (value < 10000) {
            value = value * 10 + (params[i] - '0');
        }
        any = true;
    }
    for (const char c : params.substr(i)) {
        if (!is_digit(c) && c != ';' && c != ':') {
            return std::nullopt;
        }
    }
    return any ? value : 1;
}

}  // namespace

void TerminalKeyDecoder::feed(std::uint8_t byte) {
    switch (state_) {
        case State::ground:
            ground(byte);
            break;
        case State::escape:
            escape(byte);
            break;
        case State::csi:
            csi(byte);
            break;
        case State::ss3:
            ss3(byte);
            break;
        case State::linux_function:
            if (is_final(byte)) {
                state_ = State::ground;
                if (byte >= 'A' && byte <= 'E') {
                    push(Key::extended(static_cast<std::uint8_t>(kScanF1 + (byte - 'A'))));
                }
            } else {
                abandon();
                ground(byte);
            }
            break;
        case State::utf8:
            utf8(byte);
            break;
        case State::string_start:
        case State::string_body:
        case State::string_escape:
            control_string(byte);
            break;
    }
}

void TerminalKeyDecoder::timeout() {
    abandon();
}

std::optional<Key> TerminalKeyDecoder::next() {
    if (keys_.empty()) {
        return std::nullopt;
    }
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
}

void TerminalKeyDecoder::ground(std::uint8_t byte) {
    if (byte == kEsc) {
        state_ = State::escape;
    } else if (byte == 0x0D || byte == 0x0A) {
        push(Key::plain(kKeyEnter));
    } else if (byte == 0x7F || byte == 0x08) {
        push(Key::plain(kKeyBackspace));
    } else if (byte == 0x00) {
        // Ctrl-Space: code 0 would read as the start of an extended key.
    } else if (byte < 0x80) {
        // Printable characters, Tab and the other Ctrl-letters, as on the PC.
        push(Key::plain(byte));
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        utf8_.assign(1, static_cast<char>(byte));
        utf8_missing_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
        state_ = State::utf8;
    }
    // Stray continuation bytes and bytes that never start UTF-8 are dropped.
}

void TerminalKeyDecoder::escape(std::uint8_t byte) {
    if (byte == '_' || byte == 'P' || byte == ']') {
        string_intro_ = static_cast<char>(byte);
        state_ = State::string_start;
    } else if (byte == '[' || byte == 'O') {
        params_.clear();
        params_overflow_ = false;
        state_ = byte == '[' ? State::csi : State::ss3;
    } else if (byte == kEsc) {
        // The first Escape is a key of its own; the second may still start a sequence.
        push(Key::plain(kKeyEscape));
    } else {
        push(Key::plain(kKeyEscape));
        state_ = State::ground;
        ground(byte);
    }
}

void TerminalKeyDecoder::csi(std::uint8_t byte) {
    if (byte == '[' && params_.empty() && !params_overflow_) {
        state_ = State::linux_function;
    } else if (byte == '$' && !params_.empty() && is_digit(params_[0])) {
        // rxvt ends Shift-modified keys with '$', which is otherwise an intermediate byte.
        finish_csi('$');
    } else if (byte >= 0x20 && byte <= 0x3F) {
        if (params_.size() < kMaxParams) {
            params_.push_back(static_cast<char>(byte));
        } else {
            params_overflow_ = true;
        }
    } else if (is_final(byte)) {
        finish_csi(static_cast<char>(byte));
    } else {
        abandon();
        ground(byte);
    }
}

void TerminalKeyDecoder::finish_csi(char final_byte) {
    state_ = State::ground;
    if (params_overflow_) {
        return;
    }
    if (alt_path_keys_) {
        for (const AltLetter& letter : kAltLetters) {
            if (letter.final_byte == final_byte && letter.params == params_) {
                push(Key::extended(letter.scan));
                return;
            }
        }
    }
    // Replies and private forms (parameters starting with < = > ?) and intermediates are no
    // key; first_parameter rejects them.
    const std::optional<int> number = first_parameter(params_);
    if (!number) {
        return;
    }
    std::optional<std::uint8_t> scan;
    if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
        scan = numbered_key_scan(*number);
    } else if (*number == 1) {
        scan = lettered_key_scan(final_byte);
    }
    if (scan) {
        push(Key::extended(*scan));
    }
}

void TerminalKeyDecoder::ss3(std::uint8_t byte) {
    if (is_digit(static_cast<char>(byte)) || byte == ';') {
        // Old xterm and konsole put the modifier here: "ESC O 2 P" is Shift-F1.
        if (params_.size() < kMaxParams) {
            params_.push_back(static_cast<char>(byte));
        } else {
            params_overflow_ = true;
        }
    } else if (is_final(byte)) {
        state_ = State::ground;
        if (const auto scan = lettered_key_scan(static_cast<char>(byte))) {
            push(Key::extended(*scan));
        }
    } else {
        abandon();
        ground(byte);
    }
}

void TerminalKeyDecoder::utf8(std::uint8_t byte) {
    if (byte < 0x80 || byte > 0xBF) {
        abandon();
        ground(byte);
        return;
    }
    utf8_.push_back(static_cast<char>(byte));
    if (--utf8_missing_ == 0) {
        finish_utf8();
    }
}

void TerminalKeyDecoder::finish_utf8() {
    state_ = State::ground;
    for (int code = 0x80; code <= 0xFF; ++code) {
        if (cp437_to_utf8(static_cast<std::uint8_t>(code)) == utf8_) {
            push(Key::plain(static_cast<std::uint8_t>(code)));
            return;
        }
    }
    // Characters the PC character set lacks cannot be typed.
}

// Replies that are strings: "ESC _ G ... ESC \\" (kitty graphics), "ESC P 1 $ r ... ESC \\"
// (a setting reported) and "ESC ] 4 ; ... BEL" (a palette entry). Anything else after
// "ESC _", "ESC P" or "ESC ]" is an Alt-prefixed key.
void TerminalKeyDecoder::control_string(std::uint8_t byte) {
    if (state_ == State::string_start) {
        const bool reply = string_intro_ == '_'   ? byte == 'G'
                           : string_intro_ == 'P' ? byte == '0' || byte == '1'
                                                  : is_digit(static_cast<char>(byte));
        if (reply) {
            state_ = State::string_body;
            string_first_ = static_cast<char>(byte);
            string_length_ = 0;
        } else {
            abandon();
            ground(byte);
        }
        return;
    }
    if ((state_ == State::string_escape && byte == '\\') ||
        (string_intro_ == ']' && byte == kBell)) {
        state_ = State::ground;
        return;
    }
    if (++string_length_ > kMaxString) {
        state_ = State::ground;
        ground(byte);
        return;
    }
    state_ = byte == kEsc ? State::string_escape : State::string_body;
}

void TerminalKeyDecoder::abandon() {
    const bool bare = params_.empty() && !params_overflow_;
    switch (state_) {
        case State::escape:
            push(Key::plain(kKeyEscape));
            break;
        case State::csi:
            if (bare) {
                push(Key::plain(kKeyEscape));
                push(Key::plain('['));
            }
            break;
        case State::ss3:
            if (bare) {
                push(Key::plain(kKeyEscape));
                push(Key::plain('O'));
            }
            break;
        case State::string_start:
            push(Key::plain(kKeyEscape));
            push(Key::plain(static_cast<std::uint8_t>(string_intro_)));
            break;
        case State::string_body:
        case State::string_escape:
            if (string_length_ == 0) {
                push(Key::plain(kKeyEscape));
                push(Key::plain(static_cast<std::uint8_t>(string_intro_)));
                push(Key::plain(static_cast<std::uint8_t>(string_first_)));
            }
            break;
        case State::ground:
        case State::linux_function:
        case State::utf8:
            break;
    }
    state_ = State::ground;
}

}  // namespace platform
