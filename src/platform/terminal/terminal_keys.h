// Turns the bytes a terminal sends for key presses into PC key codes. Fed one byte at a
// time and told when the wait after a lone Escape ran out, so it never reads or waits itself.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/keys.h"

namespace platform {

// Knows the sequences of xterm, VTE, kitty, rxvt/urxvt, tmux, screen and the Linux console.
// An Escape directly followed by a byte that starts no sequence (an Alt-prefixed key, or
// Escape and the next key arriving together) gives Escape and then that key, so a quick
// Escape is never lost. Replies to the terminal queries the display sends (device
// attributes, sizes, kitty graphics, colour settings, palette entries) are swallowed.
class TerminalKeyDecoder {
  public:
    // With alt_path_keys, Alt+L and Alt+S in the two forms that say Alt unmistakably give
    // their PC keys (0, 38 and 0, 31): CSI u ("ESC [ 108 ; 3 u") and xterm's
    // modifyOtherKeys ("ESC [ 27 ; 3 ; 108 ~"), which terminals send only when set up to.
    // Without it they are swallowed like any other unknown sequence.
    explicit TerminalKeyDecoder(bool alt_path_keys = false) : alt_path_keys_(alt_path_keys) {}

    void feed(std::uint8_t byte);
    // No byte came within the lone-Escape wait: a lone Escape becomes key 27, "ESC [" and
    // "ESC O" become Escape and the bracket or letter, a longer unfinished sequence is dropped.
    void timeout();
    // The oldest decoded key not yet taken.
    std::optional<Key> next();
    // Bytes of an unfinished sequence or character are waiting.
    bool pending() const { return state_ != State::ground; }

  private:
    enum class State : std::uint8_t {
        ground,
        escape,
        csi,
        ss3,
        linux_function,
        utf8,
        string_start,
        string_body,
        string_escape
    };

    void ground(std::uint8_t byte);
    void escape(std::uint8_t byte);
    void csi(std::uint8_t byte);
    void ss3(std::uint8_t byte);
    void utf8(std::uint8_t byte);
    void control_string(std::uint8_t byte);
    void finish_csi(char final_byte);
    void finish_utf8();
    // Gives up the unfinished sequence; the byte that broke it is read afresh.
    void abandon();
    void push(Key key) { keys_.push_back(key); }

    bool alt_path_keys_;
    State state_ = State::ground;
    // Parameter and intermediate bytes of the sequence being read, after "ESC [" or "ESC O".
    std::string params_;
    bool params_overflow_ = false;
    // The character being read and how many continuation bytes it still needs.
    std::string utf8_;
    int utf8_missing_ = 0;
    // The reply being read: "ESC _ G ..." (kitty graphics), "ESC P 0/1 ..." (a control
    // string) or "ESC ] digit ..." (an operating system command), and its length so far.
    char string_intro_ = 0;
    char string_first_ = 0;
    std::size_t string_length_ = 0;
    std::deque<Key> keys_;
};

}  // namespace platform
