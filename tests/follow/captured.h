// The datagrams WSJT-X 2.6.1 and JTDX 2.2.159 sent while tests/follow/capture_datagrams.py
// drove them (tests/data/follow): single ones by name, and each program's whole session with
// the milliseconds at which each datagram came.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

inline Bytes captured(const std::string& name) {
    const std::string path = std::string(TALVOREN_SOURCE_DIR) + "/tests/data/follow/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("no " + path);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Arrival {
    std::uint32_t at_ms;  // since the session's first datagram
    Bytes datagram;
};

inline std::uint32_t big_endian_u32(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// A session file: per datagram its time and length (big-endian quint32 each), then its bytes.
inline std::vector<Arrival> captured_session(const std::string& name) {
    const Bytes file = captured(name);
    std::vector<Arrival> session;
    std::size_t at = 0;
    while (at + 8 <= file.size()) {
        const std::uint32_t ms = big_endian_u32(file, at);
        const std::uint32_t size = big_endian_u32(file, at + 4);
        at += 8;
        if (size > file.size() - at) {
            throw std::runtime_error(name + " ends inside a datagram");
        }
        session.push_back({ms, Bytes(file.begin() + static_cast<std::ptrdiff_t>(at),
                                     file.begin() + static_cast<std::ptrdiff_t>(at + size))});
        at += size;
    }
    return session;
}

}  // namespace testing_support
