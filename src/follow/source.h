// Where WSJT-X's datagrams are listened for, as the user names it: `wsjtx` (WSJT-X's own
// default, UDP 127.0.0.1:2237), `wsjtx:PORT` or `wsjtx:ADDRESS:PORT`. An address in
// 224.0.0.0/4 is a multicast group, which other programs may listen to as well.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace follow {

inline constexpr std::uint32_t kWsjtxAddress = 0x7f000001;  // 127.0.0.1
inline constexpr std::uint16_t kWsjtxPort = 2237;           // WSJT-X's UDPServerPort

struct UdpSource {
    std::uint32_t address;  // IPv4, host byte order
    std::uint16_t port;
};

bool is_multicast(const UdpSource& source);

// The source a word names; nothing for any other text, with the reason in *error. ADDRESS
// is an IPv4 address in dotted decimal (no host names: looking one up could wait), PORT a
// number from 1 to 65535.
std::optional<UdpSource> parse_wsjtx_source(std::string_view text, std::string* error);

// "127.0.0.1", and with the port "127.0.0.1:2237".
std::string address_text(std::uint32_t address);
std::string source_text(const UdpSource& source);

}  // namespace follow
