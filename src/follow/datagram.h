// One datagram of the WSJT-X network protocol (JTDX speaks it too) as the fields a follower
// reads: Qt's QDataStream, big-endian; a header of magic 0xadbccbda, schema, message type
// and the sender's id, then the message's fields. Fields are only ever appended, so a
// datagram that ends after any whole field (JTDX's) or goes on past the last one read (a
// newer version's) is normal; one that ends inside a field, or names a text longer than
// what is left of it, is bad.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace follow {

inline constexpr std::uint32_t kMagic = 0xadbccbda;

// Room for each text, its NUL included. An id is "WSJT-X", "JTDX" or "WSJT-X - " and a rig
// name; a call gets the 18 characters the menu's input line holds, a grid the 8 of the
// longest locator; mode, version and revision are short names ("FT8", "2.6.1").
inline constexpr std::size_t kIdBytes = 64;
inline constexpr std::size_t kCallBytes = 19;
inline constexpr std::size_t kGridBytes = 9;
inline constexpr std::size_t kNameBytes = 24;

enum class Kind : std::uint8_t {
    heartbeat,   // 0
    status,      // 1
    qso_logged,  // 5
    close,       // 6
    ignored,     // a well-formed header of any other type (Decode, Clear, LoggedADIF ...)
    bad,         // not a datagram of the protocol, or one that ends inside a field
};

// What a text field held. The protocol tells a null text (length 0xffffffff) from an empty
// one; `missing` is a field the datagram ended before; `unfit` one longer than its record
// field or holding a NUL byte, kept empty.
enum class TextState : std::uint8_t { missing, null, value, unfit };

template <std::size_t N>
struct Text {
    std::array<char, N> text;  // NUL-terminated; empty unless state is value
    TextState state;

    std::string_view view() const { return text.data(); }
    bool has_value() const { return state == TextState::value; }
};

struct Datagram {
    Kind kind;
    std::uint32_t type;    // the message type as sent (0 to 15 today; new ones may come)
    std::uint32_t schema;  // 2 until a server's heartbeat negotiates 3
    Text<kIdBytes> id;
    // Heartbeat
    bool has_max_schema;
    std::uint32_t max_schema;
    Text<kNameBytes> version;
    Text<kNameBytes> revision;  // JTDX sends none
    // Status, and QSOLogged where the names say; missing elsewhere
    bool has_frequency;
    std::uint64_t frequency_hz;  // Status: the dial frequency; QSOLogged: the Tx frequency
    Text<kNameBytes> mode;
    Text<kCallBytes> dx_call;
    Text<kGridBytes> dx_grid;
    Text<kCallBytes> de_call;  // QSOLogged: "My call"
    Text<kGridBytes> de_grid;  // QSOLogged: "My grid"
};

// Why a datagram is bad; none for a good one.
enum class Fault : std::uint8_t {
    none,
    short_header,  // fewer bytes than magic, schema and type
    wrong_magic,
    cut_field,      // ends inside a number, or inside the id
    text_too_long,  // a text's length runs past the datagram's end (0xfffffffe among them)
    time_spec,      // a date and time with a time zone, whose length is not known
};

// The fields of one datagram; never fails other than by kind `bad` with the reason in
// *fault (when given). Every schema encodes these fields alike, so any is read.
Datagram parse_datagram(std::span<const std::uint8_t> bytes, Fault* fault = nullptr);

}  // namespace follow
