// The client against a loopback node that plays real-format lines: the login prompt, spots
// with and without grids, skimmers, long comments, WWV and talk, telnet negotiations split
// across reads, refused logins, and connections that drop (mid-line, or at once, again and
// again) until a retry finds the node serving.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "cluster/client.h"
#include "loopback_node.h"

namespace {

using namespace cluster;
using namespace std::chrono_literals;
using namespace testing_support;

const std::string kVp2vi =
    "DX de DJ5LA:     24891.0  VP2VI        QSX 24892.30  CW             FK78 1442Z JO44\r\n";
const std::string kDl1abc =
    "DX de W1AW:      14025.0  DL1ABC       CW 599                         1234Z\r\n";
const std::string kDl1abcAgain =
    "DX de W3LPL-#:   14025.1  DL1ABC       CW 24 dB 28 WPM CQ             1236Z\r\n";
const std::string kJa1abc =
    "DX de KM3T-2-#:  14020.1  JA1ABC       CW 9 dB 22 WPM CQ              0012Z\r\n";
const std::string kLongComment =
    "DX de EA5WU:      7074.0  ZL1ABC       FT8 -12 dB 1234 Hz tnx for the QSO, strong "
    "signal here in Valencia long path     0712Z\r\n";
const std::string kOh2 =
    "DX de OZ1ABC:   144300.0  OH2XYZ       tropo 59                       1815Z JO65\r\n";
const std::string kBanner =
    "Hello N0CALL, this is GB7DJK in Bedford\r\n"
    "Cluster: 12 nodes, 40 local / 2100 total users\r\n"
    "N0CALL de GB7DJK 14-Jan-2024 1234Z dxspider >\r\n";
const std::string kOthers =
    "WWV de W0MU <18>:   SFI=68, A=5, K=1, No Storms -> No Storms\r\n"
    "WCY de DK0WCY-1 <12> : K=2 expK=3 A=7 R=23 SFI=80 SA=qui GMF=qui Au=no\r\n"
    "To ALL de G1TLH: the node goes down at 2000Z for ten minutes, invalid spots are removed\r\n"
    "G1TLH de GB7DJK: hello N0CALL\r\n";

struct ClientCase {
    const char* what;
    std::vector<NodeSession> sessions;
    std::vector<std::string> said;  // the events as describe() writes them; {node} is HOST:PORT
    std::string transcript;         // what the node received, a line a connection
    std::string host = "127.0.0.1";
    std::vector<const char*> bands = {};
    std::string call = "N0CALL";
};

std::string describe(const Event& event) {
    if (event.kind != EventKind::station) {
        return event.text;
    }
    const std::string grid = event.spot.dx_grid.data();
    return std::string("station ") + event.spot.dx_call.data() + (grid.empty() ? "" : " " + grid);
}

std::string with_node(std::string text, const std::string& node) {
    for (std::size_t at; (at = text.find("{node}")) != std::string::npos;) {
        text.replace(at, 6, node);
    }
    return text;
}

// The events of `client` until `count` have come or it stops, for 10 s at the most.
std::vector<std::string> events_of(Client& client, std::size_t count) {
    std::vector<std::string> said;
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (said.size() < count && !client.stopped() && std::chrono::steady_clock::now() < until) {
        client.poll(100ms, [&](const Event& event) { said.push_back(describe(event)); });
    }
    return said;
}

TEST(ClusterClient, PlaysOfALoopbackNode) {
    const std::string kCut =
        "DX de K1ABC:      14025.0  W9XYZ        CW                             1234Z FN4";
    const ClientCase cases[] = {
        {"a prompt without line end, then spots among every other kind of line",
         {{send("Please enter your call: "), kReadLine, send(kBanner), send(kOthers),
           send(kVp2vi + kDl1abc + kJa1abc + kLongComment + kDl1abcAgain + kOh2), kHold}},
         {"connected to {node}", "station VP2VI FK78", "station DL1ABC", "station JA1ABC",
          "station ZL1ABC", "station OH2XYZ"},
         "1: N0CALL\\r\\n\n"},
        {"telnet negotiations, split across reads, are stripped and never answered",
         {{send("\xff\xfd\x18\xff\xfb\x01"), send("\xff"), send("\xfb\x03login: \xff"),
           send("\xf9"), kReadLine, send("\xff\xfa\x18\x01\xff"),
           send("\xf0" + kVp2vi.substr(0, 30)), send(kVp2vi.substr(30, 20) + "\xff"),
           send("\xf1" + kVp2vi.substr(50)), send(kDl1abc), kHold}},
         {"connected to {node}", "station VP2VI FK78", "station DL1ABC"},
         "1: N0CALL\\r\\n\n"},
        {"--band: only the bands asked for",
         {{send("login: "), kReadLine, send(kLongComment + kVp2vi + kDl1abc + kOh2 + kJa1abc),
           kHold}},
         {"connected to {node}", "station DL1ABC", "station OH2XYZ", "station JA1ABC"},
         "1: N0CALL\\r\\n\n",
         "127.0.0.1",
         {"20m", "2m"}},
        {"a host name, looked up without blocking",
         {{send("login: "), kReadLine, send(kDl1abc), kHold}},
         {"connected to {node}", "station DL1ABC"},
         "1: N0CALL\\r\\n\n",
         "localhost"},
        {"a refused login, said by the node",
         {{send("login: "), kReadLine, send("Sorry N0CALL is an invalid callsign\r\n"), kClose}},
         {"connected to {node}", "login to {node} refused: Sorry N0CALL is an invalid callsign"},
         "1: N0CALL\\r\\n\n"},
        {"a refused login, then the prompt again",
         {{send("Please enter your call: "), kReadLine,
           send("\r\nSorry, N0CALL is an invalid callsign\r\n"), send("Please enter your call: "),
           kHold}},
         {"connected to {node}", "login to {node} refused: Sorry, N0CALL is an invalid callsign"},
         "1: N0CALL\\r\\n\n"},
        {"a refused login: the node closes after the prompt",
         {{send("login: "), kReadLine, kClose}},
         {"connected to {node}", "login to {node} refused (connection closed)"},
         "1: N0CALL\\r\\n\n"},
        {"a password prompt this client cannot answer",
         {{send("login: "), kReadLine, send("\r\n"), send("password: "), kHold}},
         {"connected to {node}", "login to {node} refused: password:"},
         "1: N0CALL\\r\\n\n"},
        {"no callsign to answer the prompt with: nothing is sent",
         {{send("login: "), kHold}},
         {"connected to {node}", "no callsign to log in to {node} with"},
         "1: \n",
         "127.0.0.1",
         {},
         "N0CALL\r\nsh/dx"},
        {"a connection dropped mid-line: the retry reconnects, the half line is none",
         {{send("login: "), kReadLine, send(kVp2vi), send(kCut), kClose},
          {send("login: "), kReadLine, send(kVp2vi + kOh2), kHold}},
         {"connected to {node}", "station VP2VI FK78", "connection to {node} lost, retrying",
          "connected to {node}", "station OH2XYZ"},
         "1: N0CALL\\r\\n\n2: N0CALL\\r\\n\n"},
        {"a node that closes at once, again and again: said once",
         {{kClose}, {kClose}, {kClose}, {send("login: "), kReadLine, send(kDl1abc), kHold}},
         {"cannot connect to {node} (closed by the node), retrying", "connected to {node}",
          "station DL1ABC"},
         "1: \n2: \n3: \n4: N0CALL\\r\\n\n"},
    };
    for (const ClientCase& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackNode node(c.sessions);
        ClientSetting setting{c.host, node.address_port(), c.call, {}, {2000ms, 20ms, 100ms}};
        for (const char* band : c.bands) {
            setting.bands.set(*band_named(band));
        }
        const std::string name = c.host + ":" + setting.port;
        std::vector<std::string> expected;
        for (const std::string& s : c.said) {
            expected.push_back(with_node(s, name));
        }
        {
            Client client(setting);
            EXPECT_EQ(events_of(client, expected.size()), expected);
            EXPECT_EQ(client.stopped(), expected.back().find("log in") != std::string::npos ||
                                            expected.back().find("refused") != std::string::npos);
        }
        const std::size_t connections =
            static_cast<std::size_t>(std::count(c.transcript.begin(), c.transcript.end(), '\n'));
        EXPECT_EQ(node.transcript(connections, 5s), c.transcript);
    }
}

// A port that refuses every connection: said once, however many times the client retries.
TEST(ClusterClient, AClosedPortIsSaidOnce) {
    RefusedPort port;
    ClientSetting setting{
        "127.0.0.1", std::to_string(port.port()), "N0CALL", {}, {2000ms, 1ms, 5ms}};
    Client client(setting);
    std::vector<std::string> said;
    const auto until = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < until) {
        client.poll(20ms, [&](const Event& event) { said.push_back(describe(event)); });
    }
    EXPECT_EQ(said, std::vector<std::string>{"cannot connect to 127.0.0.1:" + setting.port +
                                             " (Connection refused), retrying"});
}

}  // namespace
