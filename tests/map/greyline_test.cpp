// TALVOREN_GREYLINE: the setting, the night side over the drawn map against the sun's
// altitude at each pixel's place, what the shading may and may not touch, the sun's times
// above the panel and the title's part.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "geo/getpixel_location.h"
#include "geo/sun.h"
#include "geo/utc_time.h"
#include "map/greyline.h"
#include "map/map_screen.h"
#include "platform/colors.h"
#include "platform/model/graphics_surface.h"
#include "platform/screen.h"
#include "support/land_rings.h"
#include "support/records.h"
#include "support/scripted_display.h"
#include "support/temp_dir.h"
#include "ui/state.h"

namespace {

using platform::graphics_screen;
using platform::GraphicsSurface;
using testing_support::at;
using testing_support::record;

constexpr int kCentre = 239;
// 2027-06-21T12:00Z and 2027-03-20T18:00Z as GNU date gives them (date -u -d ... +%s).
constexpr std::int64_t kSolstice = 1813579200;
constexpr std::int64_t kEquinoxEvening = 1805565600;

class Setting : public ::testing::Test {
  protected:
    void TearDown() override { ::unsetenv("TALVOREN_GREYLINE"); }
};

TEST(UtcTime, ReadsTheDateAndTimeAsGnuDateDoes) {
    const struct {
        const char* text;
        std::optional<std::int64_t> seconds;
    } cases[] = {
        {"2027-06-21T12:00Z", kSolstice},
        {"2027-03-20T18:00Z", kEquinoxEvening},
        {"2024-02-29T23:59:59Z", 1709251199},
        {"1970-01-01T00:00Z", 0},
        {"1969-12-31T23:59Z", -60},
        {"2027-02-29T12:00Z", std::nullopt},  // not a leap year
        {"2027-13-01T12:00Z", std::nullopt},
        {"2027-06-21T24:00Z", std::nullopt},
        {"2027-06-21T12:60Z", std::nullopt},
        {"2027-06-21 12:00Z", std::nullopt},
        {"2027-06-21T12:00", std::nullopt},
        {"2027-06-21T12:00+01", std::nullopt},
        {"2027-6-21T12:00Z", std::nullopt},
        {"now", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_utc_time(c.text), c.seconds) << c.text;
    }
    EXPECT_STREQ(utc_clock(kEquinoxEvening).data(), "18:00");
    EXPECT_STREQ(utc_clock(-60).data(), "23:59");
}

TEST_F(Setting, IsOffUnsetOnForOneOrATimeAndOffWithTheReasonOtherwise) {
    ::unsetenv("TALVOREN_GREYLINE");
    EXPECT_FALSE(greyline_setting().on);
    EXPECT_EQ(greyline_note(), "");
    ::setenv("TALVOREN_GREYLINE", "", 1);
    EXPECT_FALSE(greyline_setting().on);
    ::setenv("TALVOREN_GREYLINE", "1", 1);
    EXPECT_TRUE(greyline_setting().on);
    EXPECT_TRUE(greyline_setting().now);
    ::setenv("TALVOREN_GREYLINE", "2027-06-21T12:00Z", 1);
    EXPECT_TRUE(greyline_setting().on);
    EXPECT_FALSE(greyline_setting().now);
    EXPECT_EQ(greyline_setting().time, kSolstice);
    EXPECT_EQ(greyline_note(), "");
    ::setenv("TALVOREN_GREYLINE", "tonight", 1);
    EXPECT_FALSE(greyline_setting().on);
    EXPECT_EQ(greyline_note(),
              "grey line: off, TALVOREN_GREYLINE needs 1 or a UTC time such as "
              "2027-06-21T12:00Z, not \"tonight\"");
}

TEST_F(Setting, ShowsItsTimeOrThatItIsOffInTheTitle) {
    testing_support::use_keys("");
    platform::set_screen_title("Map");
    platform::set_title_status(platform::TitlePart::grey_line, "");
    ::setenv("TALVOREN_GREYLINE", "2027-03-20T18:00Z", 1);
    greyline_start();
    EXPECT_EQ(platform::screen_title(), "Talvoren: Map | grey line 18:00Z");
    EXPECT_EQ(platform::title_status(), "grey line 18:00Z");
    ::setenv("TALVOREN_GREYLINE", "18:00", 1);
    greyline_start();
    EXPECT_EQ(platform::screen_title(),
              "Talvoren: Map | grey line: off (TALVOREN_GREYLINE needs 1 or a UTC time such as "
              "2027-06-21T12:00Z, not \"18:00\")");
    platform::set_title_status(platform::TitlePart::grey_line, "");
    ::unsetenv("TALVOREN_GREYLINE");
    greyline_start();
    EXPECT_EQ(platform::screen_title(), "Talvoren: Map");
}

// ---- the night over the drawn map ----

struct Home {
    const char* name;
    double latitude;  // North positive
    double west_longitude;
};

const Home kHomes[] = {
    {"Seattle", 47.6, 122.33},
    {"Sydney", -33.87, -151.21},
    {"McMurdo", -77.85, -166.67},
};

class NightOverMap : public ::testing::TestWithParam<Home> {
  protected:
    void SetUp() override {
        testing_support::use_keys("");
        testing_support::TempDir dir;
        std::filesystem::copy_file(std::filesystem::path(TALVOREN_SOURCE_DIR) / "data/worldmap.dat",
                                   dir.path() / "worldmap.dat");
        qth.latitude = GetParam().latitude;
        qth.longitude = GetParam().west_longitude;
        startgrf();
        compass();
        drawmap();
        base = graphics_screen();
    }

    GraphicsSurface base;
};

double centre_distance(int px, int py) {
    return std::hypot(px + 0.5 - kCentre, py + 0.5 - kCentre);
}

// Each pixel's place taken back to the earth by the tests' own inverse of the projection,
// and the sun's altitude there: clearly above the terminator day, clearly below night.
TEST_P(NightOverMap, DayAndNightAgreeWithTheSunsAltitudeAtEachPixelsPlace) {
    for (const std::int64_t moment : {kSolstice, kEquinoxEvening}) {
        const NightMap& map = night_map(static_cast<double>(moment));
        int day = 0;
        int night = 0;
        for (int py = kCentre - 198; py <= kCentre + 198; py += 3) {
            for (int px = kCentre - 198; px <= kCentre + 198; px += 3) {
                if (centre_distance(px, py) >= 198.0) {
                    continue;
                }
                const testing_support::LatLon place = testing_support::earth_position(
                    px + 0.5 - kCentre, py + 0.5 - kCentre, 200.0,
                    {GetParam().latitude, -GetParam().west_longitude});
                const double altitude =
                    sun_altitude(place.lat, place.lon, static_cast<double>(moment));
                const PixelLight light = map.at(px, py);
                if (altitude > -0.833 + 0.5) {
                    EXPECT_EQ(light, PixelLight::day) << px << ", " << py;
                    ++day;
                } else if (altitude < -0.833 - 0.5) {
                    // the terminator is night's edge
                    EXPECT_TRUE(light == PixelLight::night || light == PixelLight::terminator)
                        << px << ", " << py;
                    ++night;
                }
            }
        }
        EXPECT_GT(day, 1000);
        EXPECT_GT(night, 1000);
    }
}

TEST_P(NightOverMap, TheSubsolarPointIsDayAndItsAntipodeNight) {
    const NightMap& map = night_map(static_cast<double>(kSolstice));
    const SubsolarPoint sun = subsolar_point(static_cast<double>(kSolstice));
    const auto minutes = [](double degrees) {
        return static_cast<std::int16_t>(std::lround(degrees * 60.0));
    };
    const MapPoint under = map_point(minutes(sun.latitude), minutes(sun.longitude));
    EXPECT_EQ(map.at(under.x, under.y), PixelLight::day);
    const double opposite = sun.longitude > 0.0 ? sun.longitude - 180.0 : sun.longitude + 180.0;
    const MapPoint antipode = map_point(minutes(-sun.latitude), minutes(opposite));
    EXPECT_EQ(map.at(antipode.x, antipode.y), PixelLight::night);
}

// Day pixels, the ring, its letters, the rim and the outlines as they were; night land and
// sea black on every other pixel; the terminator one line in a colour found nowhere else.
TEST_P(NightOverMap, ShadesOnlyTheNightsLandAndSea) {
    const NightMap& map = night_map(static_cast<double>(kSolstice));
    shade_night(map);
    const GraphicsSurface& shaded = graphics_screen();
    int dithered = 0;
    int line = 0;
    for (int py = 0; py < platform::kGraphicsHeight; ++py) {
        for (int px = 0; px < platform::kGraphicsWidth; ++px) {
            const int was = base.get_pixel(px, py);
            const int now = shaded.get_pixel(px, py);
            ASSERT_NE(was, kTerminatorColor) << px << ", " << py;
            const PixelLight light = map.at(px, py);
            const bool map_colour = was == platform::kBrown || was == platform::kBlue;
            if (centre_distance(px, py) > 199.0 || !map_colour || light == PixelLight::day ||
                light == PixelLight::outside) {
                ASSERT_EQ(now, was) << px << ", " << py;
            } else if (light == PixelLight::terminator) {
                ASSERT_EQ(now, kTerminatorColor) << px << ", " << py;
                ++line;
            } else {
                ASSERT_EQ(now, (px + py) % 2 == 0 ? platform::kBlack : was) << px << ", " << py;
                dithered += now == platform::kBlack ? 1 : 0;
            }
        }
    }
    EXPECT_GT(dithered, 5000);
    EXPECT_GT(line, 200);
}

TEST_P(NightOverMap, TheTerminatorIsTheNightsEdgeAlone) {
    const NightMap& map = night_map(static_cast<double>(kEquinoxEvening));
    for (int py = kCentre - 199; py <= kCentre + 199; ++py) {
        for (int px = kCentre - 199; px <= kCentre + 199; ++px) {
            const PixelLight light = map.at(px, py);
            const bool beside_day =
                map.at(px + 1, py) == PixelLight::day || map.at(px - 1, py) == PixelLight::day ||
                map.at(px, py + 1) == PixelLight::day || map.at(px, py - 1) == PixelLight::day;
            if (light == PixelLight::terminator) {
                ASSERT_TRUE(beside_day) << px << ", " << py;
            } else if (light == PixelLight::night) {
                ASSERT_FALSE(beside_day) << px << ", " << py;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Homes, NightOverMap, ::testing::ValuesIn(kHomes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the sun's times ----

// Minutes of the day of "HH:MM" at text[at].
int clock_minutes(const std::string& text, std::size_t at) {
    return std::stoi(text.substr(at, 2)) * 60 + std::stoi(text.substr(at + 3, 2));
}

TEST(SunRows, TellSunriseAndSunsetOrThePolarDayOrNight) {
    const locations seattle = at(record("AB1CD", "Seattle", "WA", "USA"), 47.6, 122.33);
    const locations tokyo = at(record("JA1ABC", "Tokyo", "", "Japan"), 35.68, -139.69);
    const locations tromso = at(record("LA1A", "Tromso", "", "Norway"), 69.65, -18.96);
    const locations mcmurdo = at(record("KC4USV", "McMurdo", "", "Antarctica"), -77.85, -166.67);
    const auto rows = sun_rows(seattle, tokyo, static_cast<double>(kSolstice));
    // The solstice's almanac times (timeanddate.com): Seattle 05:11 to 21:11 PDT, Tokyo 04:25
    // to 19:00 JST.
    ASSERT_EQ(rows[0].size(), 21u) << rows[0];
    EXPECT_EQ(rows[0].substr(0, 9), "Sun here ");
    EXPECT_NEAR(clock_minutes(rows[0], 9), 12 * 60 + 11, 2) << rows[0];
    EXPECT_EQ(rows[0][14], '-');
    EXPECT_NEAR(clock_minutes(rows[0], 15), 4 * 60 + 11, 2) << rows[0];
    EXPECT_EQ(rows[0].back(), 'Z');
    ASSERT_EQ(rows[1].size(), 18u) << rows[1];
    EXPECT_EQ(rows[1].substr(0, 6), "there ");
    EXPECT_NEAR(clock_minutes(rows[1], 6), 19 * 60 + 25, 2) << rows[1];
    EXPECT_NEAR(clock_minutes(rows[1], 12), 10 * 60, 2) << rows[1];

    const auto polar = sun_rows(tromso, mcmurdo, static_cast<double>(kSolstice));
    EXPECT_EQ(polar[0], "Sun here polar day");
    EXPECT_EQ(polar[1], "there polar night");
    const auto turned = sun_rows(mcmurdo, tromso, static_cast<double>(kSolstice));
    EXPECT_EQ(turned[0], "Sun here polar night");
    EXPECT_EQ(turned[1], "there polar day");
}

// ---- the map screen as the program draws it ----

// Where two pictures first differ, or "" when they agree.
std::string first_difference(const GraphicsSurface& a, const GraphicsSurface& b) {
    for (int py = 0; py < platform::kGraphicsHeight; ++py) {
        for (int px = 0; px < platform::kGraphicsWidth; ++px) {
            if (a.get_pixel(px, py) != b.get_pixel(px, py)) {
                return std::to_string(px) + ", " + std::to_string(py);
            }
        }
    }
    return "";
}

class MapScreen : public ::testing::Test {
  protected:
    // The cached map painted, the night (when set), the bearing line and the times; the
    // title as it stands then.
    GraphicsSurface draw(const char* setting) {
        if (setting != nullptr) {
            ::setenv("TALVOREN_GREYLINE", setting, 1);
        } else {
            ::unsetenv("TALVOREN_GREYLINE");
        }
        testing_support::use_keys("");
        platform::set_title_status(platform::TitlePart::grey_line, "");
        platform::set_screen_title("Map");
        destination.fill(locations{});
        destination[0] = at(record("JA1ABC", "Tokyo", "", "Japan"), 35.68, -139.69);
        records = 1;
        selected = 0;
        qth = at(record("AB1CD", "Seattle", "WA", "USA"), 47.6, 122.33);
        startgrf();
        compass();
        drawmap();
        save_map();
        greyline_start();
        get_map();
        draw_night();
        drawline();
        draw_sun_times();
        title = platform::screen_title();
        ::unsetenv("TALVOREN_GREYLINE");
        return graphics_screen();
    }

    testing_support::TempDir dir;
    std::string title;

    void SetUp() override {
        std::filesystem::copy_file(std::filesystem::path(TALVOREN_SOURCE_DIR) / "data/worldmap.dat",
                                   dir.path() / "worldmap.dat");
    }
};

TEST_F(MapScreen, TheNightTheTimesAndTheTitleShowOnlyWithTheSetting) {
    const GraphicsSurface plain = draw(nullptr);
    const std::string plain_title = title;
    const GraphicsSurface wrong = draw("yesterday");
    EXPECT_EQ(first_difference(wrong, plain), "");
    const GraphicsSurface grey = draw("2027-06-21T12:00Z");
    EXPECT_EQ(title, plain_title + " | grey line 12:00Z");

    // The rows drawn alone on the plain screen make the whole difference outside the disc.
    GraphicsSurface expected = plain;
    expected.set_text_anchor(platform::HorizontalAnchor::centre, platform::VerticalAnchor::centre);
    expected.set_color(platform::kLightGrey);
    expected.set_text_size(1);
    const auto rows = sun_rows(qth, destination[0], static_cast<double>(kSolstice));
    expected.out_text(530, 296, rows[0]);
    expected.out_text(530, 306, rows[1]);
    const NightMap& map = night_map(static_cast<double>(kSolstice));
    int changed = 0;
    for (int py = 0; py < platform::kGraphicsHeight; ++py) {
        for (int px = 0; px < platform::kGraphicsWidth; ++px) {
            const PixelLight light = map.at(px, py);
            if (light == PixelLight::night || light == PixelLight::terminator) {
                changed += grey.get_pixel(px, py) != plain.get_pixel(px, py) ? 1 : 0;
                continue;
            }
            ASSERT_EQ(grey.get_pixel(px, py), expected.get_pixel(px, py)) << px << ", " << py;
        }
    }
    EXPECT_GT(changed, 5000);
    EXPECT_NE(first_difference(expected, plain), "");  // the rows drew something
}

}  // namespace
