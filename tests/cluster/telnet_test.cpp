// The telnet stream as lines: negotiations stripped wherever the reads split them, the line
// ends telnet and nodes use, the bound on a line, and the login prompt that has no line end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cluster/login.h"
#include "cluster/telnet.h"

namespace {

using namespace cluster;

struct Line {
    std::string text;
    bool cut;
    bool operator==(const Line&) const = default;
};

// The lines of `chunks` fed one after another, and the text left without a line end.
std::vector<Line> lines_of(const std::vector<std::string>& chunks, std::string* pending = nullptr) {
    TelnetFilter filter;
    std::vector<Line> lines;
    for (const std::string& chunk : chunks) {
        feed_telnet(filter, chunk, [&](std::string_view line, bool cut) {
            lines.push_back({std::string(line), cut});
        });
    }
    if (pending != nullptr) {
        *pending = pending_text(filter);
    }
    return lines;
}

const std::string kSpot =
    "DX de W1AW:      14025.0  DL1ABC       CW 599                         1234Z";

// A node's greeting with the negotiations real servers open with (DO TERMINAL-TYPE, WILL
// ECHO, WILL SUPPRESS-GO-AHEAD, a subnegotiation with IAC IAC inside), a GA after the
// prompt, and a data byte 0xFF.
const std::string kStream = std::string("\xff\xfd\x18\xff\xfb\x01\xff\xfb\x03") +
                            "Welcome to the node\r\n" + "\xff\xfa\x18\x01\xff\xff\x02\xff\xf0" +
                            kSpot + "\r\n" + "caf\xff\xff" + "e\n" + "login: \xff\xf9";

const std::vector<Line> kStreamLines = {{"Welcome to the node", false},
                                        {kSpot, false},
                                        {"caf\xff"
                                         "e",
                                         false}};

TEST(ClusterTelnet, NegotiationsGoWhereverTheReadsSplitThem) {
    std::string pending;
    EXPECT_EQ(lines_of({kStream}, &pending), kStreamLines);
    EXPECT_EQ(pending, "login: ");
    for (std::size_t at = 0; at <= kStream.size(); ++at) {
        SCOPED_TRACE(at);
        EXPECT_EQ(lines_of({kStream.substr(0, at), kStream.substr(at)}, &pending), kStreamLines);
        EXPECT_EQ(pending, "login: ");
    }
    std::vector<std::string> bytes;
    for (const char c : kStream) {
        bytes.emplace_back(1, c);
    }
    EXPECT_EQ(lines_of(bytes, &pending), kStreamLines);
    EXPECT_EQ(pending, "login: ");
}

TEST(ClusterTelnet, LineEnds) {
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"CR LF", {"one\r\ntwo\r\n"}, {{"one", false}, {"two", false}}},
        {"LF", {"one\ntwo\n"}, {{"one", false}, {"two", false}}},
        {"CR LF split between reads", {"one\r", "\ntwo\r", "\n"}, {{"one", false}, {"two", false}}},
        {"CR NUL", {std::string("one\r\0two\r\n", 10)}, {{"one", false}, {"two", false}}},
        {"a lone CR", {"one\rtwo\n"}, {{"one", false}, {"two", false}}},
        {"empty lines", {"\r\n\n"}, {{"", false}, {"", false}}},
        {"a NUL in a line is nothing", {std::string("o\0ne\n", 5)}, {{"one", false}}},
        {"GA and NOP in a line",
         {"o\xff\xf9n\xff\xf1"
          "e\n"},
         {{"one", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lines_of(c.chunks), c.lines);
    }
}

// A line without end is cut at the bound and its rest dropped up to its end; the next line
// is whole again.
TEST(ClusterTelnet, ALongLineIsCutNeverHeldWhole) {
    const std::string endless(100000, 'x');
    const std::vector<Line> lines = lines_of({endless, endless, "\r\n", kSpot, "\r\n"});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (Line{std::string(kLineBytes, 'x'), true}));
    EXPECT_EQ(lines[1], (Line{kSpot, false}));
    std::string pending;
    lines_of({endless}, &pending);
    EXPECT_EQ(pending.size(), kLineBytes);
}

// A subnegotiation that never ends stops being one after its bound, so the text after it
// comes through.
TEST(ClusterTelnet, ASubnegotiationWithoutEndIsBounded) {
    const std::string open = "\xff\xfa\x18" + std::string(kSubnegotiationBytes - 1, 'n');
    EXPECT_EQ(lines_of({open, "\n" + kSpot + "\n"}),
              (std::vector<Line>{{"", false}, {kSpot, false}}));
    // Within the bound, IAC SE ends it and nothing of it is text.
    EXPECT_EQ(lines_of({open.substr(0, open.size() - 1), "\xff\xf0", kSpot + "\n"}),
              (std::vector<Line>{{kSpot, false}}));
}

TEST(ClusterLogin, PromptsAsNodesWriteThem) {
    for (const char* prompt :
         {"login: ", "login:", "LOGIN:", "Please enter your call: ", "please enter your callsign:",
          "Enter your call: \t", "GB7DJK login: "}) {
        EXPECT_TRUE(is_login_prompt(prompt)) << prompt;
    }
    for (const char* text : {"", "login", "login: N0CALL", "Welcome, please login later",
                             "To login: type your call below.", "Password: ", "call:"}) {
        EXPECT_FALSE(is_login_prompt(text)) << text;
    }
}

TEST(ClusterLogin, RefusalsAsNodesWriteThem) {
    for (const char* text : {"Sorry, N0CALL is an invalid callsign", "INVALID CALL",
                             "You are not allowed to connect from here", "Not Allowed"}) {
        EXPECT_TRUE(is_login_refusal(text)) << text;
    }
    for (const char* text :
         {"Hello N0CALL, this is GB7DJK in Bedford", "N0CALL de GB7DJK >", "Password: ", ""}) {
        EXPECT_FALSE(is_login_refusal(text)) << text;
    }
    for (const char* text : {"Password: ", "password:", "Enter your password:"}) {
        EXPECT_TRUE(is_password_prompt(text)) << text;
    }
    for (const char* text : {"your password is set", "login: ", "Password set or changed"}) {
        EXPECT_FALSE(is_password_prompt(text)) << text;
    }
}

// Nothing but letters, digits, '/' and '-' is sent: no second line, no telnet command.
TEST(ClusterLogin, OnlyACallsignIsSentAsTheLogin) {
    for (const char* call : {"N0CALL", "dl1abc", "VP2V/W1ABC", "G1TLH-2", "A1B2C3D4E5F6G7H"}) {
        EXPECT_TRUE(is_login_call(call)) << call;
    }
    for (const char* call :
         {"", "N0CALL\r\nsh/dx", "N0 CALL", "N0CALL\xff", "A1B2C3D4E5F6G7H8", "N0CALL;"}) {
        EXPECT_FALSE(is_login_call(call)) << call;
    }
}

}  // namespace
