// The parser over the datagrams WSJT-X and JTDX really sent, every truncation of them, and
// the faults a datagram can have: a wrong magic, a text length past the end (0xfffffffe
// among them), texts that do not fit.
#include "follow/datagram.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "follow/captured.h"

namespace {

using follow::Datagram;
using follow::Fault;
using follow::Kind;
using follow::TextState;
using testing_support::Bytes;
using testing_support::captured;

template <std::size_t N>
std::string shown(const follow::Text<N>& t) {
    switch (t.state) {
        case TextState::missing:
            return "<missing>";
        case TextState::null:
            return "<null>";
        case TextState::unfit:
            return "<unfit>";
        case TextState::value:
            break;
    }
    return std::string(t.view());
}

constexpr const char* kNull = "<null>";
constexpr const char* kMissing = "<missing>";

struct Expected {
    const char* file;
    Kind kind;
    std::uint32_t type;
    std::uint32_t schema;
    const char* id;
    const char* mode;
    const char* dx_call;
    const char* dx_grid;
    const char* de_call;
    const char* de_grid;
    std::optional<std::uint64_t> frequency_hz;
    std::optional<std::uint32_t> max_schema;
    const char* version;
    const char* revision;
};

// Values read off the bytes by hand (tests/data/follow, as captured): WSJT-X's start-up
// Status has a null DX call and grid where JTDX's has empty ones; a new call from Configure
// comes with a null grid; JTDX's heartbeat has no revision; 14074000 Hz is 20 m FT8, and
// 14075500 Hz the Tx frequency 1500 Hz above it.
const Expected kCaptured[] = {
    {"wsjtx-heartbeat.bin", Kind::heartbeat, 0, 2, "WSJT-X", kMissing, kMissing, kMissing, kMissing,
     kMissing, std::nullopt, 3, "2.6.1", ""},
    {"wsjtx-heartbeat-schema3.bin", Kind::heartbeat, 0, 3, "WSJT-X", kMissing, kMissing, kMissing,
     kMissing, kMissing, std::nullopt, 3, "2.6.1", ""},
    {"wsjtx-status-startup-first.bin", Kind::status, 1, 2, "WSJT-X", "FT8", kNull, kNull, "DL1ABC",
     "JO62", 0, std::nullopt, kMissing, kMissing},
    {"wsjtx-status-startup-last.bin", Kind::status, 1, 2, "WSJT-X", "FT8", kNull, kNull, "DL1ABC",
     "JO62", 14074000, std::nullopt, kMissing, kMissing},
    {"wsjtx-status-ja1abc-null-grid.bin", Kind::status, 1, 2, "WSJT-X", "FT8", "JA1ABC", kNull,
     "DL1ABC", "JO62", 14074000, std::nullopt, kMissing, kMissing},
    {"wsjtx-status-ja1abc-pm95.bin", Kind::status, 1, 2, "WSJT-X", "FT8", "JA1ABC", "PM95",
     "DL1ABC", "JO62", 14074000, std::nullopt, kMissing, kMissing},
    {"wsjtx-status-w1aw-typed-w1a.bin", Kind::status, 1, 2, "WSJT-X", "FT8", "W1A", kNull, "DL1ABC",
     "JO62", 14074000, std::nullopt, kMissing, kMissing},
    {"wsjtx-status-typed-j.bin", Kind::status, 1, 2, "WSJT-X", "FT8", "J", kNull, "DL1ABC", "JO62",
     14074000, std::nullopt, kMissing, kMissing},
    {"wsjtx-status-schema3.bin", Kind::status, 1, 3, "WSJT-X", "FT8", "JA1ABC", kNull, "DL1ABC",
     "JO62", 14074000, std::nullopt, kMissing, kMissing},
    {"wsjtx-qso-logged.bin", Kind::qso_logged, 5, 2, "WSJT-X", "FT8", "JA1ABC", "", "DL1ABC",
     "JO62", 14075500, std::nullopt, kMissing, kMissing},
    {"wsjtx-logged-adif.bin", Kind::ignored, 12, 2, "WSJT-X", kMissing, kMissing, kMissing,
     kMissing, kMissing, std::nullopt, std::nullopt, kMissing, kMissing},
    {"wsjtx-close.bin", Kind::close, 6, 3, "WSJT-X", kMissing, kMissing, kMissing, kMissing,
     kMissing, std::nullopt, std::nullopt, kMissing, kMissing},
    {"jtdx-heartbeat.bin", Kind::heartbeat, 0, 2, "JTDX", kMissing, kMissing, kMissing, kMissing,
     kMissing, std::nullopt, 3, "2.2.159", kMissing},
    {"jtdx-clear.bin", Kind::ignored, 3, 2, "JTDX", kMissing, kMissing, kMissing, kMissing,
     kMissing, std::nullopt, std::nullopt, kMissing, kMissing},
    {"jtdx-status-startup.bin", Kind::status, 1, 2, "JTDX", "FT8", "", "", "DL1ABC", "JO62", 0,
     std::nullopt, kMissing, kMissing},
    {"jtdx-status-typed-ja1.bin", Kind::status, 1, 2, "JTDX", "FT8", "JA1", "", "DL1ABC", "JO62",
     14074000, std::nullopt, kMissing, kMissing},
    {"jtdx-status-ja1abc.bin", Kind::status, 1, 2, "JTDX", "FT8", "JA1ABC", "", "DL1ABC", "JO62",
     14074000, std::nullopt, kMissing, kMissing},
    {"jtdx-status-ja1abc-pm95.bin", Kind::status, 1, 2, "JTDX", "FT8", "JA1ABC", "PM95", "DL1ABC",
     "JO62", 14074000, std::nullopt, kMissing, kMissing},
    {"jtdx-status-replay.bin", Kind::status, 1, 2, "JTDX", "FT8", "JA1ABC", "PM95", "DL1ABC",
     "JO62", 14074000, std::nullopt, kMissing, kMissing},
    {"jtdx-qso-logged.bin", Kind::qso_logged, 5, 2, "JTDX", "FT8", "JA1ABC", "PM95", "DL1ABC",
     "JO62", 14075500, std::nullopt, kMissing, kMissing},
};

void expect_fields(const Datagram& d, const Expected& e) {
    EXPECT_EQ(d.kind, e.kind);
    EXPECT_EQ(d.type, e.type);
    EXPECT_EQ(d.schema, e.schema);
    EXPECT_EQ(shown(d.id), e.id);
    EXPECT_EQ(shown(d.mode), e.mode);
    EXPECT_EQ(shown(d.dx_call), e.dx_call);
    EXPECT_EQ(shown(d.dx_grid), e.dx_grid);
    EXPECT_EQ(shown(d.de_call), e.de_call);
    EXPECT_EQ(shown(d.de_grid), e.de_grid);
    EXPECT_EQ(d.has_frequency ? std::optional<std::uint64_t>(d.frequency_hz) : std::nullopt,
              e.frequency_hz);
    EXPECT_EQ(d.has_max_schema ? std::optional<std::uint32_t>(d.max_schema) : std::nullopt,
              e.max_schema);
    EXPECT_EQ(shown(d.version), e.version);
    EXPECT_EQ(shown(d.revision), e.revision);
}

Datagram parse(const Bytes& bytes, Fault* fault = nullptr) {
    return follow::parse_datagram(bytes, fault);
}

TEST(Datagram, ReadsEveryCapturedDatagram) {
    for (const Expected& e : kCaptured) {
        SCOPED_TRACE(e.file);
        Fault fault = Fault::cut_field;
        expect_fields(parse(captured(e.file), &fault), e);
        EXPECT_EQ(fault, Fault::none);
    }
}

TEST(Datagram, BytesAfterTheLastFieldReadAreIgnored) {
    for (const Expected& e : kCaptured) {
        SCOPED_TRACE(e.file);
        if (e.kind == Kind::heartbeat && e.revision == kMissing) {
            // JTDX's heartbeat ends where WSJT-X's revision follows: a newer JTDX may send one.
            Bytes longer = captured(e.file);
            longer.insert(longer.end(), {0, 0, 0, 3, 'a', 'b', 'c', 0xff});
            EXPECT_EQ(shown(parse(longer).revision), "abc");
            continue;
        }
        Bytes longer = captured(e.file);
        longer.insert(longer.end(), {0xff, 0xff, 0xff, 0xfe, 0x00, 0x12});
        expect_fields(parse(longer), e);
    }
}

// A field of a cut datagram is whole and as in the whole datagram, or missing with every
// later one; the datagram is bad only when the cut falls inside a field.
template <std::size_t N>
bool same_or_missing(const follow::Text<N>& part, const follow::Text<N>& whole) {
    return part.state == TextState::missing || shown(part) == shown(whole);
}

TEST(Datagram, EveryTruncationIsMissingFieldsOrBadNeverMore) {
    for (const Expected& e : kCaptured) {
        const Bytes whole_bytes = captured(e.file);
        const Datagram whole = parse(whole_bytes);
        int good = 0;
        for (std::size_t size = 0; size < whole_bytes.size(); ++size) {
            SCOPED_TRACE(std::string(e.file) + " cut to " + std::to_string(size));
            const Bytes part_bytes(whole_bytes.begin(),
                                   whole_bytes.begin() + static_cast<std::ptrdiff_t>(size));
            Fault fault = Fault::none;
            const Datagram part = parse(part_bytes, &fault);
            if (size < 16) {
                EXPECT_EQ(fault, Fault::short_header);
            }
            if (part.kind == Kind::bad) {
                EXPECT_TRUE(fault == Fault::short_header || fault == Fault::cut_field ||
                            fault == Fault::text_too_long);
                continue;
            }
            ++good;
            EXPECT_EQ(fault, Fault::none);
            EXPECT_EQ(part.kind, whole.kind);
            EXPECT_EQ(shown(part.id), shown(whole.id));
            EXPECT_TRUE(same_or_missing(part.mode, whole.mode));
            EXPECT_TRUE(same_or_missing(part.dx_call, whole.dx_call));
            EXPECT_TRUE(same_or_missing(part.dx_grid, whole.dx_grid));
            EXPECT_TRUE(same_or_missing(part.de_call, whole.de_call));
            EXPECT_TRUE(same_or_missing(part.de_grid, whole.de_grid));
            EXPECT_TRUE(same_or_missing(part.version, whole.version));
            EXPECT_TRUE(!part.has_frequency || part.frequency_hz == whole.frequency_hz);
            // Fields come in order: once one is missing, so is every later one.
            if (part.dx_call.state == TextState::missing) {
                EXPECT_EQ(part.dx_grid.state, TextState::missing);
                EXPECT_EQ(part.de_call.state, TextState::missing);
            }
        }
        // Where fields follow the id, at least the cut right after it reads as the message
        // with its fields missing.
        EXPECT_GE(good, whole.kind == Kind::close || whole.kind == Kind::ignored ? 0 : 1) << e.file;
    }
}

// WSJT-X's Status of JA1ABC: header 12 bytes, id "WSJT-X" to 22, dial frequency to 30, mode
// "FT8" to 37, DX call "JA1ABC" from 37 to 47 (its length 37 to 41).
TEST(Datagram, AStatusCutAfterItsDxCallHasTheCallAndNoGrid) {
    const Bytes whole = captured("wsjtx-status-ja1abc-pm95.bin");
    struct Case {
        std::size_t size;
        Kind kind;
        Fault fault;
        const char* dx_call;
    };
    const Case cases[] = {
        {22, Kind::status, Fault::none, kMissing},        // the id and nothing more
        {26, Kind::bad, Fault::cut_field, kMissing},      // inside the dial frequency
        {30, Kind::status, Fault::none, kMissing},        // the dial frequency
        {37, Kind::status, Fault::none, kMissing},        // the mode
        {39, Kind::bad, Fault::cut_field, kMissing},      // inside the call's length
        {46, Kind::bad, Fault::text_too_long, kMissing},  // one byte of the call short
        {47, Kind::status, Fault::none, "JA1ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Fault fault = Fault::none;
        const Datagram d =
            parse(Bytes(whole.begin(), whole.begin() + static_cast<long>(c.size)), &fault);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(shown(d.dx_call), c.dx_call);
        EXPECT_EQ(d.dx_grid.state, TextState::missing);
    }
}

void set_u32(Bytes& b, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

TEST(Datagram, FaultsMakeItBad) {
    const Bytes status = captured("wsjtx-status-ja1abc-pm95.bin");
    struct Case {
        const char* what;
        std::size_t at;  // where a quint32 is replaced
        std::uint32_t value;
        Fault fault;
    };
    const Case cases[] = {
        {"wrong magic", 0, 0xadbccbdb, Fault::wrong_magic},
        {"magic of the other byte order", 0, 0xdacbbcad, Fault::wrong_magic},
        {"id length 0xfffffffe", 12, 0xfffffffe, Fault::text_too_long},
        {"id length past the end", 12, static_cast<std::uint32_t>(status.size()),
         Fault::text_too_long},
        {"DX call length 0xfffffffe", 37, 0xfffffffe, Fault::text_too_long},
        {"DX call length 0x7fffffff", 37, 0x7fffffff, Fault::text_too_long},
        {"DX call length one past the end", 37, static_cast<std::uint32_t>(status.size() - 41 + 1),
         Fault::text_too_long},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = status;
        set_u32(b, c.at, c.value);
        Fault fault = Fault::none;
        const Datagram d = parse(b, &fault);
        EXPECT_EQ(d.kind, Kind::bad);
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(d.id.state, TextState::missing);
    }
    Fault fault = Fault::none;
    EXPECT_EQ(parse(Bytes{}, &fault).kind, Kind::bad);
    EXPECT_EQ(fault, Fault::short_header);
}

TEST(Datagram, ATextLengthThatReachesTheEndExactlyIsWhole) {
    // The DX call taking every byte after its length: a Status ending at its DX call.
    Bytes b = captured("wsjtx-status-ja1abc-pm95.bin");
    set_u32(b, 37, static_cast<std::uint32_t>(b.size() - 41));
    const Datagram d = parse(b);
    EXPECT_EQ(d.kind, Kind::status);
    EXPECT_EQ(d.dx_call.state, TextState::unfit);  // longer than a call's field
    EXPECT_EQ(d.dx_grid.state, TextState::missing);
}

// A datagram with a DX call of `call` in place of JA1ABC.
Bytes with_dx_call(const std::string& call) {
    const Bytes whole = captured("wsjtx-status-ja1abc-pm95.bin");
    Bytes b(whole.begin(), whole.begin() + 37);
    const Bytes length = {0, 0, 0, static_cast<std::uint8_t>(call.size())};
    b.insert(b.end(), length.begin(), length.end());
    b.insert(b.end(), call.begin(), call.end());
    b.insert(b.end(), whole.begin() + 47, whole.end());
    return b;
}

TEST(Datagram, ATextThatDoesNotFitItsFieldIsUnfitAndTheRestStillRead) {
    struct Case {
        std::string call;
        const char* shown;
    };
    const Case cases[] = {
        {"VP2E/W1ABCDE/QRPP", "VP2E/W1ABCDE/QRPP"},    // 17 characters fit
        {"VP2E/W1ABCDEF/QRPP", "VP2E/W1ABCDEF/QRPP"},  // 18, the most
        {"VP2E/W1ABCDEFG/QRPP", "<unfit>"},            // 19 do not
        {std::string("JA1\0ABC", 7), "<unfit>"},       // a NUL byte inside
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const Datagram d = parse(with_dx_call(c.call));
        EXPECT_EQ(d.kind, Kind::status);
        EXPECT_EQ(shown(d.dx_call), c.shown);
        EXPECT_EQ(shown(d.dx_grid), "PM95");
    }
}

TEST(Datagram, ATimeZoneInTheLogIsBad) {
    // QSOLogged: header and id to 22, Julian day and milliseconds to 34, the time spec at 34.
    Bytes b = captured("wsjtx-qso-logged.bin");
    ASSERT_EQ(b[34], 1);  // UTC
    b[34] = 3;
    Fault fault = Fault::none;
    EXPECT_EQ(parse(b, &fault).kind, Kind::bad);
    EXPECT_EQ(fault, Fault::time_spec);
}

}  // namespace
