#include "platform/terminal/terminal_colors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/terminal/terminal_graphics.h"
#include "platform/terminal/terminal_keys.h"
#include "support/temp_dir.h"

namespace platform::terminal {
namespace {

// The environment alone. Sources: xterm's terminfo says colors#8 yet xterm has 256 colours;
// COLORTERM=truecolor is what VTE, kitty and Konsole set; Tc and RGB are tmux's and ncurses'
// flags for 24-bit colour.
TEST(TerminalColorDepth, FromTheEnvironment) {
    struct Row {
        const char* term;
        const char* colorterm;
        bool terminfo_direct;
        ColorDepth expected;
    };
    const Row rows[] = {
        {"xterm", nullptr, false, ColorDepth::xterm256},
        {"xterm-256color", nullptr, false, ColorDepth::xterm256},
        {"screen", nullptr, false, ColorDepth::xterm256},
        {"tmux-256color", nullptr, false, ColorDepth::xterm256},
        {"rxvt-unicode-256color", nullptr, false, ColorDepth::xterm256},
        {nullptr, nullptr, false, ColorDepth::xterm256},
        {"xterm", "truecolor", false, ColorDepth::truecolor},
        {"xterm-256color", "24bit", false, ColorDepth::truecolor},
        // Other values say nothing about the depth.
        {"xterm", "gnome-terminal", false, ColorDepth::xterm256},
        {"xterm-direct", nullptr, true, ColorDepth::truecolor},
        {"tmux-256color", "", true, ColorDepth::truecolor},
        // The Linux console's 16 colours are exact, its 256 are not.
        {"linux", "truecolor", true, ColorDepth::ansi16},
        {"linux-16color", nullptr, false, ColorDepth::ansi16},
        {"xterm-16color", nullptr, false, ColorDepth::ansi16},
        {"rxvt-8color", nullptr, false, ColorDepth::ansi16},
        {"vt220", nullptr, false, ColorDepth::ansi16},
        {"dumb", nullptr, false, ColorDepth::ansi16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.term ? row.term : "(unset)") + " / " +
                     (row.colorterm ? row.colorterm : "(unset)"));
        EXPECT_EQ(color_depth(row.term, row.colorterm, TerminfoColors{row.terminfo_direct}),
                  row.expected);
    }
}

// The terminal's answers to kColorQuery, as the terminals sent them. xterm 379 on Debian 12
// (TERM=xterm) answered the first row exactly so [E].
TEST(TerminalColorDepth, FromTheTerminalsAnswers) {
    struct Row {
        const char* what;
        ColorDepth environment;
        const char* replies;
        ColorDepth expected;
    };
    const Row rows[] = {
        {"xterm", ColorDepth::xterm256,
         "\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b]4;15;rgb:ffff/ffff/ffff\x1b\\"
         "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
         ColorDepth::truecolor},
        {"semicolons", ColorDepth::ansi16, "\x1bP1$r48;2;1;2;3m\x1b\\\x1b[?62c",
         ColorDepth::truecolor},
        // The nearest palette entry instead of the 24-bit colour: no 24-bit colour.
        {"256 only", ColorDepth::xterm256,
         "\x1bP1$r0;48;5;16m\x1b\\\x1b]4;15;rgb:ffff/ffff/ffff\x07\x1b]4;255;rgb:eeee/eeee/eeee\x07"
         "\x1b[?62c",
         ColorDepth::xterm256},
        {"16 only", ColorDepth::xterm256, "\x1bP0$r\x1b\\\x1b]4;15;rgb:ffff/ffff/ffff\x07\x1b[?62c",
         ColorDepth::ansi16},
        // Entry 255 exists: more than 16 colours whatever TERM said.
        {"palette of 256", ColorDepth::ansi16, "\x1b]4;255;rgb:eeee/eeee/eeee\x07\x1b[?62c",
         ColorDepth::xterm256},
        {"silent", ColorDepth::xterm256, "\x1b[?1;2c", ColorDepth::xterm256},
        {"COLORTERM stands", ColorDepth::truecolor, "\x1b]4;15;rgb:ffff/ffff/ffff\x07\x1b[?62c",
         ColorDepth::truecolor},
        // After the device attributes nothing counts.
        {"too late", ColorDepth::xterm256, "\x1b[?62c\x1bP1$r48:2::1:2:3m\x1b\\",
         ColorDepth::xterm256},
        {"cut short", ColorDepth::xterm256, "\x1bP1$r48:2::1:2:3m", ColorDepth::xterm256},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(color_depth(row.environment, parse_replies(row.replies).colors), row.expected);
    }
}

// Entries compiled by ncurses' own tic, as a terminfo database holds them: the 16-bit format,
// and the 32-bit one that a colors number past 32767 needs.
TEST(TerminalTerminfo, ReadsTheTrueColourFlagsOfCompiledEntries) {
    const testing_support::TempDir folder;
    std::ofstream("entries.src")
        << "tv-plain|no flag,\n\tam, colors#8, bel=^G,\n"
           "tv-tc|Tc,\n\tam, Tc, colors#256, bel=^G,\n"
           "tv-rgb|RGB and 24-bit colors,\n\tRGB, colors#16777216, bel=^G,\n"
           "tv-rgbnum|RGB as a number,\n\tRGB#8, bel=^G,\n"
           "tv-other|other extensions only,\n\tXT, Ms=\\E]52;%p1%s\\007, "
           "bel=^G,\n";
    ASSERT_EQ(std::system("tic -x -o db entries.src 2>/dev/null"), 0);
    const auto entry = [&](const char* name) {
        std::ifstream in(folder.path() / "db" / "t" / name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    const std::pair<const char*, bool> rows[] = {{"tv-plain", false},
                                                 {"tv-tc", true},
                                                 {"tv-rgb", true},
                                                 {"tv-rgbnum", true},
                                                 {"tv-other", false}};
    for (const auto& [name, direct] : rows) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(entry(name).empty());
        EXPECT_EQ(parse_terminfo(entry(name)).direct, direct);
    }
    // Found where TERMINFO points, by name only.
    const char* before = std::getenv("TERMINFO");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("TERMINFO", (folder.path() / "db").c_str(), 1);
    EXPECT_TRUE(terminfo_colors("tv-tc").direct);
    EXPECT_FALSE(terminfo_colors("tv-plain").direct);
    EXPECT_FALSE(terminfo_colors("../t/tv-tc").direct);
    EXPECT_FALSE(terminfo_colors("no-such-terminal").direct);
    EXPECT_FALSE(terminfo_colors(nullptr).direct);
    if (before != nullptr) {
        ::setenv("TERMINFO", saved.c_str(), 1);
    } else {
        ::unsetenv("TERMINFO");
    }
    // Short, damaged and foreign files say nothing, and never read past their end.
    const std::string tc = entry("tv-tc");
    for (std::size_t n = 0; n < tc.size(); ++n) {
        EXPECT_FALSE(parse_terminfo(tc.substr(0, n)).direct) << n;
    }
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        std::string damaged = tc;
        damaged[random() % damaged.size()] = static_cast<char>(random());
        parse_terminfo(damaged);
    }
    EXPECT_FALSE(parse_terminfo("not a terminfo entry at all").direct);
}

TEST(TerminalColorDepth, TrueColourIsThePcsOwnTone) {
    EXPECT_EQ(sgr_foreground(6, ColorDepth::truecolor), "38;2;170;85;0");
    EXPECT_EQ(sgr_background(6, ColorDepth::truecolor), "48;2;170;85;0");
    EXPECT_EQ(sgr_foreground(15, ColorDepth::truecolor), "38;2;255;255;255");
    EXPECT_EQ(sgr_background(8 + 16, ColorDepth::truecolor), "48;2;85;85;85");
}

TEST(TerminalColorDepth, TheQueryEndsWithColoursReset) {
    EXPECT_TRUE(kColorQuery.starts_with("\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m"));
}

TEST(TerminalProfile, CellGraphicsFollowTheTerminalAndTheSetting) {
    EXPECT_EQ(profile_from("xterm", nullptr, nullptr).cells, CellGraphics::quadrants);
    EXPECT_EQ(profile_from("linux", nullptr, nullptr).cells, CellGraphics::half_blocks);
    EXPECT_EQ(profile_from("xterm", nullptr, nullptr, nullptr, {}, "half").cells,
              CellGraphics::half_blocks);
    EXPECT_EQ(profile_from("linux", nullptr, nullptr, nullptr, {}, "quadrant").cells,
              CellGraphics::quadrants);
    EXPECT_EQ(profile_from("xterm", nullptr, nullptr, nullptr, {}, "odd").cells,
              CellGraphics::quadrants);
    // Terminfo's 24-bit flag reaches the profile.
    EXPECT_EQ(profile_from("tmux-256color", nullptr, nullptr, "/tmp/tmux", {true}).colors,
              ColorDepth::truecolor);
}

// The answers arrive where keys do; they must never be taken for keys.
TEST(TerminalColorDepth, AnswersAreNoKeys) {
    struct Row {
        const char* bytes;
        std::vector<Key> keys;
    };
    const Row rows[] = {
        {"a\x1bP1$r0;48:2::1:2:3m\x1b\\b", {Key::plain('a'), Key::plain('b')}},
        {"\x1b]4;15;rgb:ffff/ffff/ffff\x07x", {Key::plain('x')}},
        {"\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\y", {Key::plain('y')}},
        // Alt with P or ] and a key that starts no answer: Escape and the keys.
        {"\x1bPx", {Key::plain(kKeyEscape), Key::plain('P'), Key::plain('x')}},
        {"\x1b]q", {Key::plain(kKeyEscape), Key::plain(']'), Key::plain('q')}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes);
        TerminalKeyDecoder decoder;
        for (const char* p = row.bytes; *p != '\0'; ++p) {
            decoder.feed(static_cast<std::uint8_t>(*p));
        }
        decoder.timeout();
        std::vector<Key> keys;
        while (const auto key = decoder.next()) {
            keys.push_back(*key);
        }
        EXPECT_EQ(keys, row.keys);
    }
    // "ESC P" alone, and "ESC ] 4" cut off, once the wait has run out.
    TerminalKeyDecoder decoder;
    decoder.feed(0x1B);
    decoder.feed('P');
    decoder.timeout();
    EXPECT_EQ(decoder.next(), Key::plain(kKeyEscape));
    EXPECT_EQ(decoder.next(), Key::plain('P'));
    decoder.feed(0x1B);
    decoder.feed(']');
    decoder.feed('4');
    decoder.timeout();
    EXPECT_EQ(decoder.next(), Key::plain(kKeyEscape));
    EXPECT_EQ(decoder.next(), Key::plain(']'));
    EXPECT_EQ(decoder.next(), Key::plain('4'));
    EXPECT_EQ(decoder.next(), std::nullopt);
}

}  // namespace
}  // namespace platform::terminal
