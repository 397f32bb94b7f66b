#include "follow/source.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace follow {

namespace {

std::optional<std::uint16_t> parse_port(std::string_view text) {
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

std::optional<std::uint32_t> parse_address(std::string_view text) {
    std::array<char, 16> copy{};
    if (text.size() >= copy.size()) {
        return std::nullopt;
    }
    std::copy(text.begin(), text.end(), copy.begin());
    in_addr address{};
    if (inet_pton(AF_INET, copy.data(), &address) != 1) {
        return std::nullopt;
    }
    return ntohl(address.s_addr);
}

}  // namespace

bool is_multicast(const UdpSource& source) {
    return (source.address >> 28) == 0xe;
}

std::optional<UdpSource> parse_wsjtx_source(std::string_view text, std::string* error) {
    constexpr std::string_view kWord = "wsjtx";
    if (text.substr(0, kWord.size()) != kWord ||
        (text.size() > kWord.size() && text[kWord.size()] != ':')) {
        *error = "not wsjtx, wsjtx:PORT or wsjtx:ADDRESS:PORT";
        return std::nullopt;
    }
    UdpSource source{kWsjtxAddress, kWsjtxPort};
    if (text.size() == kWord.size()) {
        return source;
    }
    std::string_view rest = text.substr(kWord.size() + 1);
    const std::size_t colon = rest.rfind(':');
    if (colon != std::string_view::npos) {
        const auto address = parse_address(rest.substr(0, colon));
        if (!address) {
            *error = "wsjtx:ADDRESS:PORT needs an IPv4 address such as 127.0.0.1 or 239.255.0.1";
            return std::nullopt;
        }
        source.address = *address;
        rest = rest.substr(colon + 1);
    }
    const auto port = parse_port(rest);
    if (!port) {
        *error = "the UDP port must be a number from 1 to 65535";
        return std::nullopt;
    }
    source.port = *port;
    return source;
}

std::string address_text(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, address >> 16 & 0xff,
                  address >> 8 & 0xff, address & 0xff);
    return text;
}

std::string source_text(const UdpSource& source) {
    return address_text(source.address) + ":" + std::to_string(source.port);
}

}  // namespace follow
