// The bytes of a telnet connection as lines of text: negotiations stripped (IAC DO, DONT,
// WILL, WONT and their option; IAC SB ... IAC SE; IAC IAC is a data byte 0xFF) wherever the
// chunks of a read split them, lines ended by CR LF, LF or a lone CR, each line bounded.
//
// Nothing is answered: a node serves plain TCP clients that never negotiate, and the options
// all stay off (the network virtual terminal of RFC 854), which is what this client wants. A
// refusal (WONT, DONT) would be the only bytes besides the login that it ever sent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace cluster {

inline constexpr std::size_t kLineBytes = 512;  // a longer line is cut here
// A subnegotiation that runs past this without IAC SE is over: its bytes count as text again.
inline constexpr std::size_t kSubnegotiationBytes = 512;

enum class TelnetState : std::uint8_t {
    text,
    command,
    option,
    subnegotiation,
    subnegotiation_command
};

struct TelnetFilter {
    TelnetState state = TelnetState::text;
    bool after_cr = false;  // an LF or NUL right after a CR belongs to that line end
    bool cut = false;       // the line has been cut; the rest of it goes
    std::size_t subnegotiation_bytes = 0;
    std::size_t size = 0;  // of the line so far
    std::array<char, kLineBytes> line{};
};

// Takes each complete line (without its end) and whether it was cut at kLineBytes.
using LineSink = std::function<void(std::string_view line, bool cut)>;

// Takes the next bytes read from the connection.
void feed_telnet(TelnetFilter& filter, std::string_view bytes, const LineSink& on_line);

// The text of the line not yet ended: a prompt ends with no line end.
inline std::string_view pending_text(const TelnetFilter& filter) {
    return {filter.line.data(), filter.size};
}

// Ends the line not yet ended without taking it: the prompt the client has answered, as a
// terminal ends it with the answer's own line end.
inline void drop_pending(TelnetFilter& filter) {
    filter.size = 0;
    filter.cut = false;
}

// Forgets the line not yet ended and any negotiation under way (a new connection).
inline void reset_telnet(TelnetFilter& filter) {
    filter = TelnetFilter{};
}

}  // namespace cluster
