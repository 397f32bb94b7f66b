#include "platform/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr Key kEsc = Key::plain(kKeyEscape);
constexpr Key kEnter = Key::plain(kKeyEnter);
constexpr Key kBack = Key::plain(kKeyBackspace);
constexpr Key kF1 = Key::extended(kScanF1);
constexpr Key kF2 = Key::extended(kScanF2);
constexpr Key kF3 = Key::extended(kScanF3);
constexpr Key kF4 = Key::extended(kScanF4);
constexpr Key kF5 = Key::extended(kScanF5);
constexpr Key kF6 = Key::extended(kScanF6);
constexpr Key kF7 = Key::extended(kScanF7);
constexpr Key kF8 = Key::extended(kScanF8);
constexpr Key kF9 = Key::extended(kScanF9);
constexpr Key kF10 = Key::extended(kScanF10);
constexpr Key kUp = Key::extended(kScanUp);
constexpr Key kDown = Key::extended(kScanDown);
constexpr Key kLeft = Key::extended(kScanLeft);
constexpr Key kRight = Key::extended(kScanRight);
constexpr Key kHome = Key::extended(kScanHome);
constexpr Key kEnd = Key::extended(kScanEnd);
constexpr Key kIns = Key::extended(kScanInsert);
constexpr Key kDel = Key::extended(kScanDelete);
constexpr Key kPgUp = Key::extended(kScanPgUp);
constexpr Key kPgDn = Key::extended(kScanPgDn);

constexpr Key ch(char c) {
    return Key::plain(static_cast<std::uint8_t>(c));
}

std::string describe(const std::vector<Key>& keys) {
    std::string out;
    for (const Key& key : keys) {
        out += key.is_extended() ? "0," + std::to_string(key.scan) : std::to_string(key.code);
        out += ' ';
    }
    return out;
}

std::vector<Key> take_all(TerminalKeyDecoder& decoder) {
    std::vector<Key> keys;
    while (const auto key = decoder.next()) {
        keys.push_back(*key);
    }
    return keys;
}

std::vector<Key> feed(TerminalKeyDecoder& decoder, std::string_view bytes) {
    std::vector<Key> keys;
    for (const char c : bytes) {
        decoder.feed(static_cast<std::uint8_t>(c));
        for (const Key& key : take_all(decoder)) {
            keys.push_back(key);
        }
    }
    return keys;
}

struct Case {
    const char* what;
    std::string bytes;
    std::vector<Key> keys;
};

// Byte strings as the terminals send them (xterm ctlseqs, terminfo, rxvt(7)) and the PC keys
// the program must see.
const std::vector<Case> kCompleteCases = {
    {"printable ASCII", "aZ 9~", {ch('a'), ch('Z'), ch(' '), ch('9'), ch('~')}},
    {"Enter as CR and as LF", "\r\n", {kEnter, kEnter}},
    {"Backspace as DEL and as BS", "\x7f\x08", {kBack, kBack}},
    {"Tab", "\t", {Key::plain(kKeyTab)}},
    {"Ctrl-letters as on the PC", "\x01\x1a", {Key::plain(1), Key::plain(26)}},
    {"Ctrl-Space dropped", std::string("\0x", 2), {ch('x')}},
    {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {kF1, kF2, kF3, kF4}},
    {"old xterm and rxvt F1-F5",
     "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
     {kF1, kF2, kF3, kF4, kF5}},
    {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {kF6, kF7, kF8, kF9, kF10}},
    {"Linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {kF1, kF2, kF3, kF4, kF5}},
    {"cursor keys", "\x1b[A\x1b[B\x1b[D\x1b[C", {kUp, kDown, kLeft, kRight}},
    {"cursor keys in application mode", "\x1bOA\x1bOB\x1bOD\x1bOC", {kUp, kDown, kLeft, kRight}},
    {"Home and End, xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {kHome, kEnd, kHome, kEnd}},
    {"Home and End, VT220 and Linux console", "\x1b[1~\x1b[4~", {kHome, kEnd}},
    {"Home and End, rxvt", "\x1b[7~\x1b[8~", {kHome, kEnd}},
    {"Insert, Delete, PgUp, PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {kIns, kDel, kPgUp, kPgDn}},
    {"xterm modifiers stripped",
     "\x1b[1;2P\x1b[1;5R\x1b[15;2~\x1b[21;8~\x1b[1;3A\x1b[6;5~",
     {kF1, kF3, kF5, kF10, kUp, kPgDn}},
    {"modified Home", "\x1b[1;2H", {kHome}},
    {"old xterm modifier after SS3", "\x1bO2P\x1bO5A", {kF1, kUp}},
    {"kitty sub-parameters", "\x1b[1;1:1A", {kUp}},
    {"rxvt Shift, Ctrl and Ctrl-Shift forms",
     "\x1b[2$\x1b[5^\x1b[11^\x1b[3@",
     {kIns, kPgUp, kF1, kDel}},
    {"rxvt Shift and Ctrl arrows", "\x1b[a\x1bOd", {kUp, kLeft}},
    {"F11 and F12 have no key here", "\x1b[23~\x1b[24~x", {ch('x')}},
    {"bracketed paste marks swallowed", "\x1b[200~hi\x1b[201~", {ch('h'), ch('i')}},
    {"device attribute replies swallowed", "\x1b[?1;2c\x1b[>0;95;0cx", {ch('x')}},
    {"focus reports swallowed", "\x1b[I\x1b[Ox", {ch('x')}},
    {"keypad centre swallowed", "\x1b[Ex", {ch('x')}},
    {"modifyOtherKeys and CSI u swallowed", "\x1b[27;5;9~\x1b[97;5ux", {ch('x')}},
    {"intermediate bytes swallowed", "\x1b[2 qx", {ch('x')}},
    {"a final after the column on a cursor report is not F3", "\x1b[12;40Rx", {ch('x')}},
    {"unknown SS3 swallowed", "\x1bOx\x1bOEy", {ch('y')}},
    {"Escape then a key at once", "\x1bx\x1b\r", {kEsc, ch('x'), kEsc, kEnter}},
    {"Escape then a sequence", "\x1b\x1b[A\x1b\x1bOP", {kEsc, kUp, kEsc, kF1}},
    {"sequence broken by Escape", "\x1b[1\x1bOP", {kF1}},
    {"sequence broken by Enter", "\x1b[5\r", {kEnter}},
    {"bare SS3 broken by Enter", "\x1bO\r", {kEsc, ch('O'), kEnter}},
    {"over-long parameters swallowed", "\x1b[" + std::string(1000, '1') + "~q", {ch('q')}},
    {"UTF-8 in the PC set",
     "\xC3\xA9\xC3\xBC\xC2\xA3\xE2\x96\x91\xCE\xB1\xC2\xBD",
     {Key::plain(0x82), Key::plain(0x81), Key::plain(0x9C), Key::plain(0xB0), Key::plain(0xE0),
      Key::plain(0xAB)}},
    {"UTF-8 not in the PC set dropped", "\xE2\x82\xAC\xF0\x9F\x98\x80x", {ch('x')}},
    {"truncated UTF-8 dropped",
     "\xE2\x82"
     "a\xC3\x1b[A",
     {ch('a'), kUp}},
    {"stray and invalid UTF-8 bytes dropped", "\x80\xBF\xC0\xAF\xFF\xF8y", {ch('y')}},
};

TEST(TerminalKeyDecoder, DecodesCompleteInput) {
    for (const Case& c : kCompleteCases) {
        SCOPED_TRACE(c.what);
        TerminalKeyDecoder decoder;
        const std::vector<Key> keys = feed(decoder, c.bytes);
        EXPECT_EQ(keys, c.keys) << describe(keys);
        EXPECT_FALSE(decoder.pending());
    }
}

// Alt+L and Alt+S as CSI u (kitty, foot, WezTerm, tmux's extended keys) and xterm's
// modifyOtherKeys send them; every other form of them stays what it was.
TEST(TerminalKeyDecoder, AltLAndAltSOnlyInTheirUnmistakableForms) {
    constexpr Key kAltL = Key::extended(kScanAltL);
    constexpr Key kAltS = Key::extended(kScanAltS);
    struct AltCase {
        const char* what;
        std::string bytes;
        std::vector<Key> with;     // decoded for the path keys
        std::vector<Key> without;  // as before
    };
    const std::vector<AltCase> cases = {
        {"CSI u", "\x1b[108;3u\x1b[115;3u", {kAltL, kAltS}, {}},
        {"modifyOtherKeys", "\x1b[27;3;108~\x1b[27;3;115~", {kAltL, kAltS}, {}},
        {"Escape and the letter stay two keys",
         "\x1bl\x1bs",
         {kEsc, ch('l'), kEsc, ch('s')},
         {kEsc, ch('l'), kEsc, ch('s')}},
        {"other letters and modifiers are no path key",
         "\x1b[97;3u\x1b[108;5u\x1b[108;4u\x1b[76;3u\x1b[27;5;108~\x1b[27;3;97~x",
         {ch('x')},
         {ch('x')}},
        {"a key release or a sub-parameter is no press",
         "\x1b[108;3:3u\x1b[108:76;3ux",
         {ch('x')},
         {ch('x')}},
        {"F keys as before", "\x1b[15;3~\x1bOP", {kF5, kF1}, {kF5, kF1}},
    };
    for (const AltCase& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalKeyDecoder with(true);
        EXPECT_EQ(feed(with, c.bytes), c.with);
        TerminalKeyDecoder without;
        EXPECT_EQ(feed(without, c.bytes), c.without);
    }
}

// Bytes of one key arrive one at a time (slow links, a read cut in the middle): nothing may
// come out before the last byte, and then exactly the key.
TEST(TerminalKeyDecoder, WaitsForTheLastByteOfASequence) {
    const std::vector<std::pair<std::string, Key>> cases = {
        {"\x1bOP", kF1},
        {"\x1b[15~", kF5},
        {"\x1b[[E", kF5},
        {"\x1b[1;5A", kUp},
        {"\x1b[21;2~", kF10},
        {"\x1b[5$", kPgUp},
        {"\xE2\x96\x91", Key::plain(0xB0)},
    };
    for (const auto& [bytes, key] : cases) {
        SCOPED_TRACE(bytes.substr(1));
        TerminalKeyDecoder decoder;
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
            decoder.feed(static_cast<std::uint8_t>(bytes[i]));
            EXPECT_FALSE(decoder.next().has_value()) << "after byte " << i;
            EXPECT_TRUE(decoder.pending());
        }
        decoder.feed(static_cast<std::uint8_t>(bytes.back()));
        EXPECT_EQ(take_all(decoder), std::vector<Key>{key});
        EXPECT_FALSE(decoder.pending());
    }
}

struct TimeoutCase {
    const char* what;
    std::string bytes;
    std::vector<Key> before;
    std::vector<Key> after;
};

TEST(TerminalKeyDecoder, ResolvesWhatIsPendingWhenTheWaitRunsOut) {
    const std::vector<TimeoutCase> cases = {
        {"lone Escape only after the wait", "\x1b", {}, {kEsc}},
        {"two Escapes", "\x1b\x1b", {kEsc}, {kEsc}},
        {"Escape and bracket", "\x1b[", {}, {kEsc, ch('[')}},
        {"Escape and O", "\x1bO", {}, {kEsc, ch('O')}},
        {"unfinished sequence dropped", "\x1b[1;5", {}, {}},
        {"unfinished console function key dropped", "\x1b[[", {}, {}},
        {"unfinished character dropped", "\xC3", {}, {}},
        {"nothing pending", "a", {ch('a')}, {}},
    };
    for (const TimeoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalKeyDecoder decoder;
        EXPECT_EQ(feed(decoder, c.bytes), c.before);
        decoder.timeout();
        EXPECT_EQ(take_all(decoder), c.after);
        EXPECT_FALSE(decoder.pending());
        // The next sequence is read afresh.
        EXPECT_EQ(feed(decoder, "\x1bOP"), std::vector<Key>{kF1});
    }
}

// What terminals answer to the graphics query, arriving after it was given up on: none of it
// is a key, and the keys around it still are.
TEST(TerminalKeyDecoder, SwallowsLateQueryReplies) {
    const std::vector<std::pair<const char*, std::string_view>> replies = {
        {"kitty graphics", "\x1b_Gi=31;OK\x1b\\"},
        {"kitty graphics error", "\x1b_Gi=31;EINVAL:bad \x1b[ or \x1bOP inside\x1b\\"},
        {"device attributes, vt340", "\x1b[?63;1;2;4;6;9;15;22c"},
        {"device attributes, xterm", "\x1b[?64;1;2;6;9;15;18;21;22c"},
        {"device attributes, tmux", "\x1b[?1;2c"},
        {"sixel limit", "\x1b[?2;0;1000;1000S"},
        {"sixel limit refused", "\x1b[?2;3S"},
        {"colour registers", "\x1b[?1;0;1024S"},
        {"cell size", "\x1b[6;17;9t"},
        {"text area size", "\x1b[4;408;720t"},
    };
    for (const auto& [what, reply] : replies) {
        SCOPED_TRACE(what);
        TerminalKeyDecoder decoder;
        const std::string bytes = "a" + std::string(reply) + "\x1bOR" + std::string(reply) + "b";
        EXPECT_EQ(feed(decoder, bytes), (std::vector<Key>{ch('a'), kF3, ch('b')}));
        EXPECT_FALSE(decoder.pending());
    }
}

// Escape and underscore typed quickly are no reply; nor is a reply that never ends.
TEST(TerminalKeyDecoder, AltUnderscoreIsNoReply) {
    TerminalKeyDecoder decoder;
    EXPECT_EQ(feed(decoder, "\x1b_x"), (std::vector<Key>{kEsc, ch('_'), ch('x')}));
    feed(decoder, "\x1b_");
    decoder.timeout();
    EXPECT_EQ(take_all(decoder), (std::vector<Key>{kEsc, ch('_')}));
    feed(decoder, "\x1b_G");
    decoder.timeout();
    EXPECT_EQ(take_all(decoder), (std::vector<Key>{kEsc, ch('_'), ch('G')}));
    const std::string endless = "\x1b_G" + std::string(2000, 'z') + "q";
    const std::vector<Key> keys = feed(decoder, endless);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), ch('q'));
    EXPECT_LT(keys.size(), 2000u);
}

TEST(TerminalKeyDecoder, KeysWaitInOrderUntilTaken) {
    TerminalKeyDecoder decoder;
    for (const char c : std::string_view("a\x1b[Ab")) {
        decoder.feed(static_cast<std::uint8_t>(c));
    }
    EXPECT_EQ(take_all(decoder), (std::vector<Key>{ch('a'), kUp, ch('b')}));
    EXPECT_FALSE(decoder.next().has_value());
}

// Any byte stream, line noise included: only keys the program knows come out, and the
// decoder is back to normal after the wait.
TEST(TerminalKeyDecoder, SurvivesGarbage) {
    const std::vector<std::uint8_t> known_scans = {
        kScanF1,    kScanF2,  kScanF3,   kScanF4,   kScanF5,     kScanF6,    kScanF7,
        kScanF8,    kScanF9,  kScanF10,  kScanHome, kScanUp,     kScanPgUp,  kScanLeft,
        kScanRight, kScanEnd, kScanDown, kScanPgDn, kScanInsert, kScanDelete};
    // Biased towards the bytes that start and continue sequences.
    const std::string alphabet = "\x1b\x1b\x1b[[[OOO0123456789;;:~^$@?ABCDEFHPQRSabcd \r\x7f";
    std::mt19937 random(20240601);
    TerminalKeyDecoder decoder;
    std::size_t keys = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::uint32_t pick = random();
        if (pick % 97 == 0) {
            decoder.timeout();
        } else if (pick % 3 == 0) {
            decoder.feed(static_cast<std::uint8_t>(random() & 0xFF));
        } else {
            decoder.feed(static_cast<std::uint8_t>(alphabet[random() % alphabet.size()]));
        }
        while (const auto key = decoder.next()) {
            ++keys;
            if (key->is_extended()) {
                ASSERT_NE(std::find(known_scans.begin(), known_scans.end(), key->scan),
                          known_scans.end())
                    << int{key->scan};
            } else {
                ASSERT_NE(key->code, 0);
            }
        }
    }
    EXPECT_GT(keys, 0u);
    decoder.timeout();
    take_all(decoder);
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(feed(decoder, "\x1bOP"), std::vector<Key>{kF1});
}

}  // namespace
}  // namespace platform
