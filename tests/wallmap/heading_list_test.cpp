// The beam-heading list: which entities it holds, where each is aimed, its two orders, and
// its rows as CSV and as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "db/cty.h"
#include "db/targets.h"
#include "support/records.h"
#include "wallmap/heading_list.h"
#include "wallmap/options.h"

namespace {

using testing_support::at;
using testing_support::record;

// Entities in the file's order, not the list's: a WAE-only one, two that share a point (the
// later prefix first), a name with a comma and one with a quote.
constexpr const char* kCty =
    "Japan:                    25:  45:  AS:   36.40:  -138.38:    -9.0:  JA:\n"
    "    JA,JE,=JA1ABC/P;\n"
    "United States:            05:  08:  NA:   37.53:    91.67:     5.0:  K:\n"
    "    K,N,W;\n"
    "Guantanamo Bay:           08:  11:  NA:   19.90:    75.15:     5.0:  KG4:\n"
    "    KG4;\n"
    "Sicily:                   15:  28:  EU:   37.50:   -14.00:    -1.0:  *IT9:\n"
    "    IT9;\n"
    "Sri Lanka:                22:  41:  AS:    7.60:   -80.70:    -5.5:  4S:\n"
    "    4S;\n"
    "Zed Reef:                 32:  56:  OC:  -22.00:  -175.00:   -12.0:  3D2/z:\n"
    "    =3D2Z;\n"
    "Bonaire, Curacao:         09:  11:  SA:   12.20:    68.25:     4.0:  PJ4:\n"
    "    PJ4;\n"
    "The \"Rock\":               14:  37:  EU:   36.15:     5.37:     0.0:  ZB:\n"
    "    ZB;\n"
    "Aa Shoal:                 14:  37:  EU:   36.15:     5.37:     0.0:  3D2:\n"
    "    3D2;\n";

CtyTable parsed(const char* text) {
    CtyError error{};
    auto table = parse_cty(text, &error);
    EXPECT_TRUE(table.has_value()) << error.line << ": " << error.what;
    return table.value_or(CtyTable{});
}

// Seattle, in its own degrees as HOMEQTH.DAT holds it.
Station seattle() {
    return home_station_of(at(record("W7XYZ", "Seattle", "WA", "USA"), 47.6, 122.33));
}

const HeadingRow* row_of(const HeadingList& list, const std::string& prefix) {
    for (const HeadingRow& row : list.rows) {
        if (row.prefix == prefix) {
            return &row;
        }
    }
    return nullptr;
}

std::vector<std::string> prefixes(const HeadingList& list) {
    std::vector<std::string> out;
    for (const HeadingRow& row : list.rows) {
        out.push_back(row.prefix);
    }
    return out;
}

struct Fixture {
    CtyTable cty = parsed(kCty);
    std::vector<locations> records;
    HeadingList list(HeadingOrder order, const Station& home = seattle()) {
        const TargetSources sources{records.data(), static_cast<int>(records.size()), &cty,
                                    !records.empty(), true};
        return heading_list(home, sources, order);
    }
};

TEST(HeadingList, EveryDxccEntityOnceWaeOnlyOnesInTheNotes) {
    Fixture f;
    const HeadingList list = f.list(HeadingOrder::prefix);
    EXPECT_EQ(prefixes(list),
              (std::vector<std::string>{"3D2", "3D2/z", "4S", "JA", "K", "KG4", "PJ4", "ZB"}));
    EXPECT_EQ(list.wae_left_out, (std::vector<std::string>{"*IT9"}));
    const std::vector<std::string> notes = heading_notes(list);
    ASSERT_EQ(notes.size(), 2U);
    EXPECT_EQ(notes[1], "WAE-only entities of cty.dat left out: *IT9");
}

// A record aims the row where talvoren-qrb PREFIX shows it, in whole minutes; a record
// found only by the beginning of its callsign must be of the same entity.
TEST(HeadingList, AimsAtTheRecordStandingForTheEntityElseTheCountryFilesPoint) {
    Fixture f;
    f.records = {
        at(record("JA1", "Tokyo", "", "Japan"), 35.68, -139.77),   // Japan, by JA's alias
        at(record("KG4", "Guantanamo", "", "Cuba"), 19.9, 75.15),  // begins with K: not the USA
        at(record("4S", "Colombo", "", "Sri Lanka"), 6.93, -79.85),
        at(record("PJ4", "Kralendijk", "", "Bonaire"), std::numeric_limits<double>::quiet_NaN(),
           68.27),  // a damaged record
    };
    const HeadingList list = f.list(HeadingOrder::prefix);
    const struct {
        const char* prefix;
        const char* record;
        double latitude, west;  // degrees, North and West positive
    } cases[] = {
        {"JA", "JA1", 35.0 + 41.0 / 60, -(139.0 + 46.0 / 60)},  // 35.68 -> 35 41', 139.77 -> 46'
        {"K", "", 37.53, 91.67},
        {"KG4", "KG4", 19.9, 75.15},
        {"4S", "4S", 6.0 + 56.0 / 60, -(79.0 + 51.0 / 60)},  // 6.93 -> 6 56', 79.85 -> 51'
        {"PJ4", "", 12.2, 68.25},
        {"3D2/z", "", -22.0, -175.0},
    };
    for (const auto& c : cases) {
        const HeadingRow* row = row_of(list, c.prefix);
        ASSERT_NE(row, nullptr) << c.prefix;
        EXPECT_EQ(row->record, c.record) << c.prefix;
        EXPECT_NEAR(row->latitude_deg, c.latitude, 1e-9) << c.prefix;
        EXPECT_NEAR(row->west_longitude_deg, c.west, 1e-9) << c.prefix;
    }
    EXPECT_EQ(heading_notes(list)[0],
              "* aimed at the position of cty.dat: no record of location.dat stands for the "
              "entity");

    // The same row's numbers are talvoren-qrb's for that point.
    const HeadingRow* japan = row_of(list, "JA");
    std::string reason;
    const auto target = resolve_target("JA", {f.records.data(), 4, &f.cty, true, true}, &reason);
    ASSERT_TRUE(target.has_value()) << reason;
    const Paths direct = paths_between(seattle(), *target);
    EXPECT_EQ(japan->paths.short_path.bearing_deg, direct.short_path.bearing_deg);
    EXPECT_EQ(japan->paths.short_path.distance_km, direct.short_path.distance_km);
}

TEST(HeadingList, ZonesContinentAndTheUtcOffsetEastPositive) {
    Fixture f;
    const HeadingList list = f.list(HeadingOrder::prefix);
    const struct {
        const char* prefix;
        const char* continent;
        int cq_zone;
        const char* utc;
    } cases[] = {
        {"JA", "AS", 25, "+9"},  // cty.dat: -9.0
        {"K", "NA", 5, "-5"},       {"4S", "AS", 22, "+5.5"},
        {"3D2/z", "OC", 32, "+12"}, {"ZB", "EU", 14, "0"},
    };
    for (const auto& c : cases) {
        const HeadingRow* row = row_of(list, c.prefix);
        ASSERT_NE(row, nullptr) << c.prefix;
        EXPECT_STREQ(row->continent.data(), c.continent) << c.prefix;
        EXPECT_EQ(row->cq_zone, c.cq_zone) << c.prefix;
        EXPECT_EQ(utc_offset_text(row->utc_offset_h), c.utc) << c.prefix;
    }
}

// By bearing as shown: 3D2 and ZB share a point and so a bearing; two points a hair apart
// whose bearings show alike go by prefix too, not by the hidden digits.
TEST(HeadingList, ByBearingTiesGoByPrefix) {
    Fixture f;
    const HeadingList list = f.list(HeadingOrder::bearing);
    const std::vector<std::string> order = prefixes(list);
    for (std::size_t k = 1; k < list.rows.size(); ++k) {
        const Path& a = list.rows[k - 1].paths.short_path;
        const Path& b = list.rows[k].paths.short_path;
        EXPECT_LE(std::round(a.bearing_deg * 10), std::round(b.bearing_deg * 10)) << order[k];
    }
    const auto at_index = [&order](const char* prefix) {
        return std::find(order.begin(), order.end(), prefix) - order.begin();
    };
    EXPECT_EQ(at_index("ZB"), at_index("3D2") + 1);

    // From the equator at 0 E the bearings to 10N 20E and to 10N 20.0001E differ in the fifth
    // decimal, the later prefix's being the smaller.
    const CtyTable hair = parsed(
        "Bee:  1:  1:  AF:  10.00:  -20.0001:  0.0:  BB:\n    BB;\n"
        "Zed:  1:  1:  AF:  10.00:  -20.0000:  0.0:  ZZ:\n    ZZ;\n"
        "Home: 1:  1:  AF:   0.00:    0.00:    0.0:  HH:\n    HH;\n");
    const TargetSources none{nullptr, 0, &hair, false, true};
    std::string reason;
    const Station equator = resolve_home("0 0", none, &reason).value();
    const HeadingList tied = heading_list(equator, none, HeadingOrder::bearing);
    ASSERT_GT(tied.rows[1].paths.short_path.bearing_deg, tied.rows[2].paths.short_path.bearing_deg);
    // No bearing (home itself) first.
    EXPECT_EQ(prefixes(tied), (std::vector<std::string>{"HH", "BB", "ZZ"}));
    EXPECT_FALSE(tied.rows[0].paths.short_path.has_bearing);
    EXPECT_EQ(heading_bearing_text(tied.rows[0].paths.short_path), "-");
}

TEST(HeadingList, PrefixOrderFoldsCase) {
    const CtyTable cty = parsed(
        "A:  1:  1:  AF:  1.00:  1.00:  0.0:  3D2/r:\n    =3D2R;\n"
        "B:  1:  1:  AF:  1.00:  1.00:  0.0:  3D2/C:\n    =3D2C;\n"
        "C:  1:  1:  AF:  1.00:  1.00:  0.0:  3DA:\n    3DA;\n"
        "D:  1:  1:  AF:  1.00:  1.00:  0.0:  3D2:\n    3D2;\n"
        "E:  1:  1:  AF:  1.00:  1.00:  0.0:  1A:\n    1A;\n");
    const TargetSources sources{nullptr, 0, &cty, false, true};
    EXPECT_EQ(prefixes(heading_list(seattle(), sources, HeadingOrder::prefix)),
              (std::vector<std::string>{"1A", "3D2", "3D2/C", "3D2/r", "3DA"}));
}

TEST(HeadingList, CsvHasAHeaderAndQuotesAsRfc4180) {
    Fixture f;
    f.records = {at(record("JA", "Tokyo", "", "Japan"), 35.68, -139.77)};
    const std::string csv = heading_list_csv(f.list(HeadingOrder::prefix));
    const auto line = [&csv](std::size_t n) {
        std::size_t from = 0;
        for (std::size_t k = 0; k < n; ++k) {
            from = csv.find('\n', from) + 1;
        }
        return csv.substr(from, csv.find('\n', from) - from);
    };
    EXPECT_EQ(line(0),
              "prefix,name,continent,cq_zone,sp_deg,lp_deg,km,mi,utc_offset,latitude,longitude,"
              "record");
    // GeodSolve -i -e 6366820.72 0 from 47.6 -122.33: to 35 41' N 139 46' E (the record in
    // whole minutes) 300.5998 and 7687413 m; to 12.2 -68.25 (cty.dat's point) 109.5409 and
    // 6348640 m, that is 4776.7 and 3944.9 miles.
    EXPECT_EQ(line(4), "JA,Japan,AS,25,300.6,120.6,7687,4777,+9,35.6833,139.7667,JA");
    EXPECT_EQ(line(7), "PJ4,\"Bonaire, Curacao\",SA,9,109.5,289.5,6349,3945,-4,12.2000,-68.2500,");
    EXPECT_EQ(line(8).substr(0, 24), "ZB,\"The \"\"Rock\"\"\",EU,14,");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 9);
}

TEST(HeadingList, TextIsInFixedColumnsWithTheNotesBelow) {
    Fixture f;
    f.records = {at(record("JA", "Tokyo", "", "Japan"), 35.68, -139.77)};
    const MapHome home{"W7XYZ", "Seattle", "WA", "USA", 47.6, -122.33};
    const std::string text = heading_list_text(f.list(HeadingOrder::prefix), home, "2026-12-22");
    EXPECT_EQ(text.substr(0, text.find("\n\n")),
              "Beam headings from W7XYZ, Seattle, WA, USA\n"
              "Locator CN87uo   47.60N 122.33W   2026-12-22\n"
              "8 DXCC entities of cty.dat, by prefix; bearings in degrees from true North");
    EXPECT_NE(text.find("\nPrefix Entity           Cont CQ     SP     LP     km     mi    UTC\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nJA     Japan            AS   25  300.6  120.6   7687   4777     +9\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nK*     United States    NA    5"), std::string::npos) << text;
    EXPECT_TRUE(
        text.ends_with("\n\n* aimed at the position of cty.dat: no record of location.dat "
                       "stands for the entity\nWAE-only entities of cty.dat left out: *IT9\n"))
        << text;
}

TEST(HeadingList, PagesHoldTwoColumnsTheFirstBelowTheTitleBlock) {
    WallmapRequest request;  // A4
    HeadingList list{};
    list.wae_left_out = {"*IT9"};
    const auto pages = [&](std::size_t rows) {
        list.rows.assign(rows, HeadingRow{});  // each marked: two notes at the foot
        return heading_page_count(request, list);
    };
    // By hand, in millimetres: rows of 1.33 x 2.1; the first page's header row at 10 + 15 x
    // 2.1 = 41.5, the others' at the margin, 10; the last row ends 297 - 10 - (2 x 1.3 + 0.95
    // + 1) x 2.1 = 277.445 down. So (277.445 - 41.5) / 2.793 = 84.5 rows on the first page,
    // 95.8 on the others, less the header row: 83 and 94 entities to a column.
    EXPECT_EQ(pages(0), 1);
    EXPECT_EQ(pages(166), 1);
    EXPECT_EQ(pages(167), 2);
    EXPECT_EQ(pages(166 + 188), 2);
    EXPECT_EQ(pages(166 + 189), 3);
}

TEST(HeadingListOptions, ReadTheCommandLine) {
    std::string error;
    const auto good = parse_options({"headings.csv", "--list", "--by", "bearing"}, &error);
    ASSERT_TRUE(good.has_value()) << error;
    EXPECT_TRUE(good->list);
    EXPECT_EQ(good->format, OutputFormat::csv);
    EXPECT_EQ(good->by, HeadingOrder::bearing);
    const auto plain =
        parse_options({"--list", "H.TXT", "--home", "CN87", "--date=2026-12-22"}, &error);
    ASSERT_TRUE(plain.has_value()) << error;
    EXPECT_EQ(plain->format, OutputFormat::txt);
    EXPECT_EQ(plain->by, HeadingOrder::prefix);
    EXPECT_EQ(
        parse_options({"h.png", "--list", "--size", "800", "--paper", "a3", "--by=prefix"}, &error)
            .value()
            .size_px,
        800);
    EXPECT_FALSE(parse_options({"h.pdf"}, &error).value().list);

    const struct {
        std::vector<std::string> args;
        const char* error;
    } bad[] = {
        {{"h.txt"}, "OUTPUT must end in .pdf, .svg or .png: h.txt (.txt and .csv are for --list)"},
        {{"h.csv"}, "OUTPUT must end in .pdf, .svg or .png: h.csv (.txt and .csv are for --list)"},
        {{"h.jpg", "--list"}, "OUTPUT must end in .pdf, .svg, .png, .txt or .csv: h.jpg"},
        {{"h.pdf", "--by", "bearing"}, "--by is for --list only"},
        {{"h.pdf", "--list", "--by", "name"}, "--by takes prefix or bearing, not name"},
        {{"h.pdf", "--list", "--by"}, "--by needs a value"},
        {{"h.pdf", "--list=yes"}, "unknown option --list=yes"},
        {{"h.pdf", "--list", "--to", "JA"},
         "--to, --grid, --borders and -u are for the map, not for --list"},
        {{"h.pdf", "--list", "--grid"},
         "--to, --grid, --borders and -u are for the map, not for --list"},
        {{"h.pdf", "--list", "-u", "mi"},
         "--to, --grid, --borders and -u are for the map, not for --list"},
        {{"h.csv", "--list", "--paper", "a4"}, "--paper is for PDF, SVG and PNG output only"},
        {{"h.txt", "--list", "--size", "800"}, "--size is for PNG output only"},
    };
    for (const auto& c : bad) {
        error.clear();
        EXPECT_FALSE(parse_options(c.args, &error).has_value()) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
