// Bands by frequency and name, --band's set, and the same call on the same band within ten
// minutes as one station, on a clock the test sets.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "cluster/bands.h"
#include "cluster/client.h"
#include "cluster/spot.h"
#include "cluster/stations.h"

namespace {

using namespace cluster;
using namespace std::chrono_literals;

// A spot of `call`, with `grid` where set/dxgrid puts the DX station's.
Spot spot_of(const char* call, double khz, const char* grid = "") {
    char line[160];
    std::snprintf(line, sizeof line, "DX de W1AW:  %10.1f  %-12s CW%28s 1234Z", khz, call, grid);
    const auto spot = parse_spot(line);
    EXPECT_TRUE(spot.has_value()) << line;
    return spot.value_or(Spot{});
}

TEST(ClusterBands, EdgesBelongToTheirBand) {
    struct Case {
        double khz;
        const char* band;  // nullptr: none
    };
    const Case cases[] = {
        {1800.0, "160m"},    {2000.0, "160m"},   {1799.9, nullptr},    {3573.0, "80m"},
        {5357.0, "60m"},     {7000.0, "40m"},    {7300.1, nullptr},    {10136.0, "30m"},
        {13999.9, nullptr},  {14000.0, "20m"},   {14350.0, "20m"},     {14350.1, nullptr},
        {18100.0, "17m"},    {21074.0, "15m"},   {24915.0, "12m"},     {28074.0, "10m"},
        {29700.0, "10m"},    {50313.0, "6m"},    {70200.0, "4m"},      {144174.0, "2m"},
        {222100.0, "1.25m"}, {432065.0, "70cm"}, {1296200.0, nullptr}, {475.0, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<Band> band = band_of(c.khz);
        ASSERT_EQ(band.has_value(), c.band != nullptr) << c.khz;
        if (band) {
            EXPECT_EQ(kBands[*band].name, c.band) << c.khz;
        }
    }
}

TEST(ClusterBands, NamesInEitherCase) {
    EXPECT_EQ(band_named("20m"), band_of(14074.0));
    EXPECT_EQ(band_named("20M"), band_of(14074.0));
    EXPECT_EQ(band_named("70CM"), band_of(432000.0));
    EXPECT_EQ(band_named("1.25m"), band_of(223000.0));
    for (const char* name : {"", "20", "20 m", "m", "23cm", "20mm", "160"}) {
        EXPECT_FALSE(band_named(name).has_value()) << name;
    }
}

TEST(ClusterBands, TheSetLetsThroughItsBandsOnly) {
    EXPECT_TRUE(passes(BandSet{}, 14074.0));
    EXPECT_TRUE(passes(BandSet{}, 1296200.0));
    BandSet bands;
    bands.set(*band_named("20m"));
    bands.set(*band_named("40m"));
    EXPECT_TRUE(passes(bands, 14074.0));
    EXPECT_TRUE(passes(bands, 7074.0));
    EXPECT_FALSE(passes(bands, 21074.0));
    EXPECT_FALSE(passes(bands, 1296200.0));
}

TEST(ClusterStations, TheSameCallOnTheSameBandWithinTenMinutesIsOneStation) {
    auto recent = std::make_unique<RecentStations>();
    const Clock::time_point t0{};
    struct Heard {
        Clock::duration at;
        const char* call;
        double khz;
        bool is_new;
    };
    const Heard heard[] = {
        {0min, "JA1ABC", 14025.0, true},
        {1min, "JA1ABC", 14074.0, false},   // another spotter, the same band
        {2min, "JA1ABC", 21025.0, true},    // another band
        {3min, "JA1ABD", 14025.0, true},    // another call
        {10min, "JA1ABC", 14030.0, false},  // nine minutes after the last spot on 20 m
        {20min - 1s, "JA1ABC", 14030.0, false},
        {30min - 1s, "JA1ABC", 14030.0, true},  // ten minutes after it
        {31min, "JA1ABC", 1296200.0, true},     // outside the bands: one more band
        {32min, "JA1ABC", 2320100.0, false},
        {33min, "JA1ABD", 14025.0, true},
    };
    for (const Heard& h : heard) {
        SCOPED_TRACE(
            h.call + std::string(" at ") +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(h.at).count()));
        EXPECT_EQ(note_station(*recent, spot_of(h.call, h.khz), t0 + h.at), h.is_new);
    }
}

// When every place is taken by a station heard within ten minutes, the one heard longest ago
// makes room: memory stays bounded, and that station counts as new once more.
TEST(ClusterStations, ABusyNodeNeverTakesMoreRoom) {
    auto recent = std::make_unique<RecentStations>();
    const Clock::time_point t0{};
    char call[16];
    for (std::size_t i = 0; i < kStationsHeld; ++i) {
        std::snprintf(call, sizeof call, "K%zuX", i);
        ASSERT_TRUE(note_station(*recent, spot_of(call, 14025.0), t0 + 1ms * i));
    }
    EXPECT_FALSE(note_station(*recent, spot_of("K0X", 14025.0), t0 + 5s));
    EXPECT_TRUE(note_station(*recent, spot_of("W1NEW", 14025.0), t0 + 6s));
    EXPECT_EQ(recent->count, kStationsHeld);
    EXPECT_FALSE(note_station(*recent, spot_of("K0X", 14025.0), t0 + 7s));  // renewed at 5 s
    EXPECT_TRUE(note_station(*recent, spot_of("K1X", 14025.0), t0 + 8s));   // made room
}

TEST(ClusterStations, ThePositionIsTheGridWhenTheNodeSendsOne) {
    EXPECT_EQ(position_key(spot_of("JA1ABC", 14025.0, "PM95")), "PM95");
    EXPECT_EQ(position_key(spot_of("JA1ABC", 14025.0)), "JA1ABC");
}

TEST(ClusterAddress, HostAndPort) {
    struct Case {
        const char* text;
        const char* host;  // nullptr: refused
        const char* port;
    };
    const Case cases[] = {
        {"dxc.nc7j.com:7373", "dxc.nc7j.com", "7373"},
        {"127.0.0.1:7300", "127.0.0.1", "7300"},
        {"[::1]:7300", "::1", "7300"},
        {"[2001:db8::1]:23", "2001:db8::1", "23"},
        {"gb7djk:65535", "gb7djk", "65535"},
        {"gb7djk:07300", "gb7djk", "7300"},
        {"gb7djk", nullptr, nullptr},
        {"gb7djk:", nullptr, nullptr},
        {":7300", nullptr, nullptr},
        {"gb7djk:0", nullptr, nullptr},
        {"gb7djk:65536", nullptr, nullptr},
        {"gb7djk:+23", nullptr, nullptr},
        {"gb7djk:23x", nullptr, nullptr},
        {"::1:7300", nullptr, nullptr},
        {"[]:7300", nullptr, nullptr},
        {"gb 7djk:23", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<HostPort> parsed = parse_host_port(c.text);
        ASSERT_EQ(parsed.has_value(), c.host != nullptr) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->host, c.host);
            EXPECT_EQ(parsed->port, c.port);
        }
    }
}

}  // namespace
