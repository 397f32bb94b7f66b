// Spot lines as DX cluster nodes send them, read by their words: the lines are laid out as
// DX Spider's format_dx_spot lays them out (spotter field of 9, frequency %8.1f, call of 12,
// comment of 30 at 80 columns, more on wider ones; set/dxgrid's grids), and as its older
// formatb did (spotter cut to 7 characters, frequency %11.1f). Every other line is none.
#include <gtest/gtest.h>

#include <string>

#include "cluster/spot.h"

namespace {

using cluster::parse_spot;

struct SpotCase {
    const char* what;
    std::string line;
    const char* spotter;
    double frequency_khz;
    const char* dx_call;
    const char* comment;
    const char* time;
    const char* dx_grid;
    const char* spotter_grid;
};

TEST(ClusterSpot, SpotLinesAsNodesSendThem) {
    const SpotCase cases[] = {
        {"both grids (set/dxgrid)",
         "DX de DJ5LA:     24891.0  VP2VI        QSX 24892.30  CW             FK78 1442Z JO44",
         "DJ5LA", 24891.0, "VP2VI", "QSX 24892.30  CW", "1442Z", "FK78", "JO44"},
        {"no grid", "DX de W1AW:      14025.0  DL1ABC       CW 599                         1234Z",
         "W1AW", 14025.0, "DL1ABC", "CW 599", "1234Z", "", ""},
        {"a skimmer", "DX de W3LPL-#:   14025.0  DL1ABC       CW 24 dB 28 WPM CQ             1234Z",
         "W3LPL-#", 14025.0, "DL1ABC", "CW 24 dB 28 WPM CQ", "1234Z", "", ""},
        {"a skimmer with an SSID filling the field",
         "DX de KM3T-2-#:  14020.1  JA1ABC       CW 9 dB 22 WPM CQ              0012Z", "KM3T-2-#",
         14020.1, "JA1ABC", "CW 9 dB 22 WPM CQ", "0012Z", "", ""},
        {"nine characters of frequency shorten the spotter's field",
         "DX de G4ABC:   1296000.0  GB3XYZ       beacon                         2101Z", "G4ABC",
         1296000.0, "GB3XYZ", "beacon", "2101Z", "", ""},
        {"and the call's, after a full spotter's field",
         "DX de DL1ABC-2: 1296200.0  OZ1ABC      EME 559                        2102Z", "DL1ABC-2",
         1296200.0, "OZ1ABC", "EME 559", "2102Z", "", ""},
        {"the spotter's grid alone",
         "DX de DJ5LA:     24891.0  VP2VI        QSX 24892.30  CW               1442Z JO44",
         "DJ5LA", 24891.0, "VP2VI", "QSX 24892.30  CW", "1442Z", "", "JO44"},
        {"a grid the comment ends with is the comment's, with the field's padding after it",
         "DX de K1ABC:     50313.0  JA1XYZ       FT8 PM95                       2312Z", "K1ABC",
         50313.0, "JA1XYZ", "FT8 PM95", "2312Z", "", ""},
        {"a portable call with grids",
         "DX de F5XYZ:      3795.0  TM0HQ/P      SSB contest               JN18 0801Z JN05",
         "F5XYZ", 3795.0, "TM0HQ/P", "SSB contest", "0801Z", "JN18", "JN05"},
        {"160 m",
         "DX de VE3XYZ:     1832.5  VP8LP        CW up 2                   GD18 0300Z FN03",
         "VE3XYZ", 1832.5, "VP8LP", "CW up 2", "0300Z", "GD18", "FN03"},
        {"a long comment of a wide terminal",
         "DX de EA5WU:      7074.0  JA1ABC       FT8 -12 dB 1234 Hz tnx for the QSO, strong "
         "signal here in Valencia long path     0712Z",
         "EA5WU", 7074.0, "JA1ABC",
         "FT8 -12 dB 1234 Hz tnx for the QSO, strong signal here in Valencia long path", "0712Z",
         "", ""},
        {"the older layout cuts the spotter and its colon",
         "DX de DL1ABC-    14025.0  UA0ABC       CW 18 dB 25 WPM CQ             1234Z", "DL1ABC-",
         14025.0, "UA0ABC", "CW 18 dB 25 WPM CQ", "1234Z", "", ""},
        {"and leaves one blank before ten characters of frequency",
         "DX de OH2BBT: 10368100.0  SM3AKW       rainscatter 55                 1530Z", "OH2BBT",
         10368100.0, "SM3AKW", "rainscatter 55", "1530Z", "", ""},
        {"a frequency glued to the colon",
         "DX de OH2BBT:122250000.0 SM3AKW       EME                            1530Z", "OH2BBT",
         122250000.0, "SM3AKW", "EME", "1530Z", "", ""},
        {"the bells a node rings after a spot",
         "DX de W1AW:      14025.0  DL1ABC       CW 599                         1234Z\a\a", "W1AW",
         14025.0, "DL1ABC", "CW 599", "1234Z", "", ""},
        {"no comment",
         "DX de W1AW:      14025.0  DL1ABC                                      1234Z", "W1AW",
         14025.0, "DL1ABC", "", "1234Z", "", ""},
        {"a time in the comment, the spot's last",
         "DX de W1AW:      14025.0  DL1ABC       QRV till 1800Z                 1234Z", "W1AW",
         14025.0, "DL1ABC", "QRV till 1800Z", "1234Z", "", ""},
        {"lower case, and words after the time that are no grid",
         "dx de w1aw:      14025.0  dl1abc       cw                             1234z 05 jan",
         "W1AW", 14025.0, "DL1ABC", "cw", "1234Z", "", ""},
        {"a six-character grid after the time",
         "DX de OZ1ABC:   144300.0  SM7XYZ       tropo 59                       1815Z jo65ha",
         "OZ1ABC", 144300.0, "SM7XYZ", "tropo 59", "1815Z", "", "JO65ha"},
        {"control characters in the comment are blanks",
         "DX de W1AW:      14025.0  DL1ABC       CW\x1b[31m 599                   1234Z", "W1AW",
         14025.0, "DL1ABC", "CW [31m 599", "1234Z", "", ""},
    };
    for (const SpotCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto spot = parse_spot(c.line);
        ASSERT_TRUE(spot.has_value()) << c.line;
        EXPECT_STREQ(spot->spotter.data(), c.spotter);
        EXPECT_DOUBLE_EQ(spot->frequency_khz, c.frequency_khz);
        EXPECT_STREQ(spot->dx_call.data(), c.dx_call);
        EXPECT_STREQ(spot->comment.data(), c.comment);
        EXPECT_STREQ(spot->time.data(), c.time);
        EXPECT_STREQ(spot->dx_grid.data(), c.dx_grid);
        EXPECT_STREQ(spot->spotter_grid.data(), c.spotter_grid);
    }
}

TEST(ClusterSpot, EveryOtherLineIsNone) {
    const char* const lines[] = {
        "WWV de W0MU <18>:   SFI=68, A=5, K=1, No Storms -> No Storms",
        "WCY de DK0WCY-1 <12> : K=2 expK=3 A=7 R=23 SFI=80 SA=qui GMF=qui Au=no",
        "To ALL de G1TLH: the node goes down at 2000Z for ten minutes",
        "To ALL de DL1ABC <GB7DJK>: QRV on 14025 0900Z",
        "G1TLH de GB7DJK: 1234Z DX de ON4XYZ: 14025.0 you spotted 1234Z",
        "N0CALL de GB7DJK 14-Jan-2024 1234Z dxspider >",
        "login: ",
        "  14025.0  DL1ABC      14-Jan-2024 1234Z  CW 599                      <W1AW>",
        "",
        "DX de",
        "DX de W1AW:",
        "DX de W1AW:      14025.0  DL1ABC       CW 599",  // cut before the time
        "DX de W1AW:      14025.0  DL1ABC       CW 599                         1234",
        "DX de W1AW:      14O25.0  DL1ABC       CW 599                         1234Z",
        "DX de W1AW:      -14025.0  DL1ABC      CW 599                         1234Z",
        "DX de W1AW:          0.0  DL1ABC       CW 599                         1234Z",
        "DX de W1AW:      14025.0  599          CW                             1234Z",
        "DX de W1AW:      14025.0  DL1ABC       CW 599                         2460Z",
        "DX de W1AW:      14025.0  DL1ABC       CW 599                         1234Z JO44 05 Jan",
        "DX de W1AW:      14025.0  DL1ABC                                                    ",
        "DX de :          14025.0  DL1ABC       CW 599                         1234Z",
        "DX de W1AW:      14025.0  DL1ABC!      CW 599                         1234Z",
        "DX de W1AW:      14025.0  VERYLONGCALL12345 CW 599                    1234Z",
        "DXde W1AW:       14025.0  DL1ABC       CW 599                         1234Z",
    };
    for (const char* line : lines) {
        EXPECT_FALSE(parse_spot(line).has_value()) << line;
    }
}

// A comment longer than the record keeps its start, cut where a character begins.
TEST(ClusterSpot, ALongerCommentIsCutWithinTheRecord) {
    std::string comment;
    while (comment.size() < 300) {
        comment +=
            "Gr\xc3\xbc\xc3\x9f"
            "e ";  // "Grüße "
    }
    const std::string line = "DX de DL1ABC:     14025.0  DL2XYZ       " + comment + " 1234Z";
    const auto spot = parse_spot(line);
    ASSERT_TRUE(spot.has_value());
    const std::string kept = spot->comment.data();
    EXPECT_LE(kept.size(), spot->comment.size() - 1);
    EXPECT_GT(kept.size(), spot->comment.size() - 4);
    EXPECT_EQ(kept, comment.substr(0, kept.size()));
    EXPECT_NE(static_cast<unsigned char>(comment[kept.size()]) & 0xC0, 0x80);
}

}  // namespace
