// The bearing line and its labels on the map, and the record-to-minutes conversion they
// start from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "geo/getpixel_location.h"
#include "geo/minutes.h"
#include "map/drawline_layout.h"
#include "map/map_screen.h"
#include "platform/colors.h"
#include "platform/graphics.h"
#include "platform/model/graphics_surface.h"
#include "platform/screen.h"
#include "ui/state.h"

namespace {

using platform::graphics_screen;

using platform::kLightCyan;
using platform::kYellow;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- degrees to minutes ----

TEST(DegreesToMinutes, NearestMinuteWithHalvesAwayFromZero) {
    const struct {
        double degrees;
        int minutes;
    } cases[] = {
        {47.6, 2856},   {-33.87, -2032},  {33.875, 2033}, {-33.875, -2033},
        {151.21, 9073}, {-151.21, -9073}, {0.375, 23},    {-0.375, -23},  // 22.5 minutes
        {0.0, 0},       {-0.004, 0},      {90.0, 5400},   {-180.0, -10800},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(degrees_to_minutes(c.degrees), c.minutes) << c.degrees;
    }
}

TEST(DegreesToMinutes, ValuesOutsideTheSixteenBitRangeAreClampedAndNaNIsZero) {
    const struct {
        double degrees;
        int minutes;
    } cases[] = {
        {kNaN, 0},          {-kNaN, 0},       {kInf, 32767},    {-kInf, -32768},
        {1e300, 32767},     {-1e300, -32768}, {546.125, 32767},  // 32767.5 rounds past the top
        {-546.125, -32768}, {546.1, 32766},   {-546.1, -32766},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(degrees_to_minutes(c.degrees), c.minutes) << c.degrees;
    }
}

// ---- where the texts go, by the exact bearing ----

TEST(DrawlineLayout, BearingTextSectorsSwitchExactlyAtTheirLowerBound) {
    using namespace drawline_layout;
    const struct {
        double bearing;
        TextAnchor anchor;
    } cases[] = {
        {0.0, kCentreBottom},   {44.9, kCentreBottom},  {44.999, kCentreBottom},
        {45.0, kLeftMiddle},    {134.9, kLeftMiddle},   {135.0, kCentreTop},
        {224.9, kCentreTop},    {225.0, kRightMiddle},  {314.9, kRightMiddle},
        {315.0, kCentreBottom}, {359.6, kCentreBottom}, {360.0, kCentreBottom},
    };
    for (const auto& c : cases) {
        const TextAnchor got = bearing_text_anchor(c.bearing);
        EXPECT_EQ(got, c.anchor) << c.bearing << ": got " << got.horizontal << "," << got.vertical;
    }
}

TEST(DrawlineLayout, DestinationLabelGoesBelowOnlyStrictlyBetweenNinetyAndTwoSeventy) {
    const struct {
        double bearing;
        bool below;
    } cases[] = {
        {0.0, false},  {90.0, false},  {90.1, true},   {180.0, true},
        {269.9, true}, {270.0, false}, {315.0, false}, {360.0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(drawline_layout::destination_below(c.bearing), c.below) << c.bearing;
    }
}

// ---- drawn on the surface ----

// One text's 8 x 8 cells: yellow exactly where its glyphs have a dot.
::testing::AssertionResult text_at(int left, int top, std::string_view text) {
    const auto& screen = graphics_screen();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto& glyph = platform::glyph8x8(static_cast<unsigned char>(text[i]));
        for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 8; ++col) {
                const int px = left + static_cast<int>(i) * 8 + col;
                const int py = top + row;
                const bool dot = (glyph[static_cast<std::size_t>(row)] & (0x80 >> col)) != 0;
                if ((screen.get_pixel(px, py) == kYellow) != dot) {
                    return ::testing::AssertionFailure()
                           << "\"" << text << "\" with its top left at (" << left << ", " << top
                           << "): pixel (" << px << ", " << py << ") is "
                           << screen.get_pixel(px, py);
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

int text_width(std::string_view text) {
    return 8 * static_cast<int>(text.size());
}

int count_in_row(int row, int from_x, int to_x, int colour) {
    int n = 0;
    for (int px = from_x; px <= to_x; ++px) {
        n += graphics_screen().get_pixel(px, row) == colour ? 1 : 0;
    }
    return n;
}

int count_in_column(int column, int from_y, int to_y, int colour) {
    int n = 0;
    for (int py = from_y; py <= to_y; ++py) {
        n += graphics_screen().get_pixel(column, py) == colour ? 1 : 0;
    }
    return n;
}

void set_callsign(locations& record, std::string_view call) {
    record.callsign.fill('\0');
    call.copy(record.callsign.data(), record.callsign.size() - 1);
}

constexpr const char* kHomeCall = "Q3VEX";
constexpr const char* kDxCall = "VK2ABC";

class Drawline : public ::testing::Test {
  protected:
    void SetUp() override {
        graphics_screen().reset();
        xcenter = 239;
        ycenter = 239;
        set_home(0.0, 0.0);
        selected = 5;
        set_callsign(destination[5], kDxCall);
    }

    static void set_home(double latitude, double longitude) {
        set_callsign(qth, kHomeCall);
        qth.latitude = latitude;
        qth.longitude = longitude;
    }

    // latitude North positive, longitude West positive, as the records hold them.
    static void draw_to(double latitude, double longitude) {
        destination[5].latitude = latitude;
        destination[5].longitude = longitude;
        drawline();
    }
};

enum class Side { above, right, below, left };

// Where the bearing text's box lies for each side of the rim pointer.
::testing::AssertionResult bearing_text_on(Side side, std::string_view text) {
    const int w = text_width(text);
    switch (side) {
        case Side::above:
            return text_at(xpointer - w / 2, ypointer - 8, text);
        case Side::right:
            return text_at(xpointer, ypointer - 4, text);
        case Side::below:
            return text_at(xpointer - w / 2, ypointer, text);
        case Side::left:
            return text_at(xpointer - w, ypointer - 4, text);
    }
    return ::testing::AssertionFailure();
}

TEST_F(Drawline, BearingTextSitsOnTheSideOfThePointerItsExactBearingGives) {
    const struct {
        double latitude, longitude;  // destination, seen from 0 North 0 West
        double low, high;            // its bearing lies in between
        const char* text;
        Side side;
    } cases[] = {
        {45.0, -20.0, 18.8, 18.9, "19", Side::above},
        {20.0, -50.0, 64.5, 64.6, "65", Side::right},
        {-45.0, -30.0, 153.4, 153.5, "153", Side::below},
        {-20.0, 50.0, 244.5, 244.6, "245", Side::left},
        {30.0, -2096.0 / 60, 44.7, 45.0, "45", Side::above},   // rounds up, stays North
        {30.0, 2134.0 / 60, 314.7, 315.0, "315", Side::left},  // rounds up, stays West
        {45.0, 0.4, 359.5, 360.0, "360", Side::above},
        {45.0, -0.4, 0.0, 0.5, "0", Side::above},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        graphics_screen().reset();
        draw_to(c.latitude, c.longitude);
        ASSERT_GT(bearing, c.low);
        ASSERT_LT(bearing, c.high);
        EXPECT_STREQ(degree.data(), c.text);
        EXPECT_TRUE(bearing_text_on(c.side, c.text));
    }
}

TEST_F(Drawline, CallsignsGoOnTheSideAwayFromTheLine) {
    const struct {
        double latitude, longitude;
        double low, high;
        bool destination_below;
    } cases[] = {
        {0.0, -60.0, 89.99, 90.0, false},  // due East: 90 to within a hair below
        {-0.1, -60.0, 90.1, 90.2, true},
        {0.0, 60.0, 270.0, 270.01, false},  // due West: a hair above 270
        {-0.1, 60.0, 269.8, 269.9, true},
        {45.0, -20.0, 18.8, 18.9, false},
        {-45.0, -30.0, 153.4, 153.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.latitude) + " " + std::to_string(c.longitude));
        graphics_screen().reset();
        draw_to(c.latitude, c.longitude);
        ASSERT_GT(bearing, c.low);
        ASSERT_LT(bearing, c.high);
        const int home_w = text_width(kHomeCall);
        const int dx_w = text_width(kDxCall);
        if (c.destination_below) {
            EXPECT_TRUE(text_at(xcenter - home_w / 2, ycenter - 5 - 8, kHomeCall));
            EXPECT_TRUE(text_at(x - dx_w / 2, y + 7, kDxCall));
        } else {
            EXPECT_TRUE(text_at(xcenter - home_w / 2, ycenter + 5, kHomeCall));
            EXPECT_TRUE(text_at(x - dx_w / 2, y - 7 - 8, kDxCall));
        }
    }
}

TEST_F(Drawline, DestinationOnTheHomeStationDrawsEverythingAtTheCentre) {
    // 47.5 North, 122.5 West are whole minutes, so the record meets the home station exactly.
    set_home(47.5, 122.5);
    draw_to(47.5, 122.5);
    EXPECT_EQ(bearing, 0.0);
    EXPECT_EQ(distance, 0.0);
    EXPECT_EQ(x, 239);
    EXPECT_EQ(y, 239);
    ASSERT_EQ(xpointer, 238);
    ASSERT_EQ(ypointer, 27);
    EXPECT_STREQ(degree.data(), "0");
    EXPECT_TRUE(text_at(238 - 4, 27 - 8, "0"));

    const auto& screen = graphics_screen();
    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        EXPECT_EQ(screen.get_pixel(239 + dx, 239 + dy), kYellow) << dx << "," << dy;
    }
    // The pointer line runs from the centre to the rim pointer, in the thin pen.
    EXPECT_EQ(count_in_row(130, 230, 248, kLightCyan), 1);
    EXPECT_EQ(count_in_row(130, 230, 248, kYellow), 0);

    const int home_w = text_width(kHomeCall);
    const int dx_w = text_width(kDxCall);
    EXPECT_TRUE(text_at(239 - home_w / 2, 239 + 5, kHomeCall));
    EXPECT_TRUE(text_at(239 - dx_w / 2, 239 - 7 - 8, kDxCall));
}

TEST_F(Drawline, SouthernLatitudeIsProjectedFromTheRoundedMinutes) {
    set_home(47.6, 122.33);
    draw_to(-33.87, 151.21);  // 33.87 South, 151.21 West
    const double drawn_bearing = bearing;
    const double drawn_distance = distance;
    const int drawn_x = x, drawn_y = y, drawn_xp = xpointer, drawn_yp = ypointer;

    getpixel_location(-2032, -9073, 1);
    EXPECT_EQ(drawn_bearing, bearing);
    EXPECT_EQ(drawn_distance, distance);
    EXPECT_EQ(drawn_x, x);
    EXPECT_EQ(drawn_y, y);
    EXPECT_EQ(drawn_xp, xpointer);
    EXPECT_EQ(drawn_yp, ypointer);

    // The neighbouring minutes would give another bearing, so the comparison above can tell
    // a wrong rounding apart.
    for (const auto& [lat, lon] : {std::pair{-2033, -9073}, {-2032, -9072}, {-2031, -9073}}) {
        getpixel_location(static_cast<std::int16_t>(lat), static_cast<std::int16_t>(lon), 1);
        EXPECT_NE(drawn_bearing, bearing) << lat << " " << lon;
    }
}

TEST_F(Drawline, ThickLineCoversThePointerLineUpToTheDestinationOnly) {
    draw_to(30.0, 0.0);  // due North, 2071 miles
    ASSERT_EQ(x, 238);
    ASSERT_EQ(y, 205);
    ASSERT_EQ(xpointer, 238);
    ASSERT_EQ(ypointer, 27);
    const auto& screen = graphics_screen();
    for (int row = 207; row <= 236; ++row) {
        EXPECT_EQ(count_in_row(row, 225, 255, kYellow), 3) << "row " << row;
        EXPECT_EQ(count_in_row(row, 225, 255, kLightCyan), 0) << "row " << row;
    }
    for (int row = 35; row <= 185; ++row) {
        EXPECT_EQ(count_in_row(row, 225, 255, kLightCyan), 1) << "row " << row;
        EXPECT_EQ(count_in_row(row, 225, 255, kYellow), 0) << "row " << row;
    }
    // The dots stand out past both ends of the line.
    EXPECT_EQ(screen.get_pixel(238, 204), kYellow);
    EXPECT_EQ(screen.get_pixel(239, 240), kYellow);
    // Nothing restores the pen: it stays thick.
    EXPECT_EQ(screen.line_thickness(), 3);
}

TEST_F(Drawline, FlatThickLineIsThreeRowsHigh) {
    draw_to(0.0, -60.0);  // due East
    ASSERT_EQ(y, 238);
    ASSERT_EQ(ypointer, 238);
    for (int column = 262; column <= 300; ++column) {
        EXPECT_EQ(count_in_column(column, 232, 243, kYellow), 3) << "column " << column;
        EXPECT_EQ(count_in_column(column, 232, 243, kLightCyan), 0) << "column " << column;
    }
    for (int column = x + 3; column <= xpointer - 3; ++column) {
        EXPECT_EQ(count_in_column(column, 232, 243, kLightCyan), 1) << "column " << column;
        EXPECT_EQ(count_in_column(column, 232, 243, kYellow), 0) << "column " << column;
    }
}

TEST_F(Drawline, DamagedRecordsDrawWithoutFault) {
    // A callsign filling its whole field has no NUL: exactly its seven characters are drawn.
    destination[5].callsign.fill('A');
    draw_to(45.0, -20.0);
    EXPECT_TRUE(text_at(x - text_width("AAAAAAA") / 2, y - 7 - 8, "AAAAAAA"));

    for (const auto& [lat, lon] :
         {std::pair{kNaN, kNaN}, {kInf, -kInf}, {-1e9, 1e9}, {1e9, -1e9}}) {
        graphics_screen().reset();
        draw_to(lat, lon);
        EXPECT_TRUE(std::isfinite(bearing));
        EXPECT_GE(bearing, 0.0);
        EXPECT_LE(bearing, 360.0);
        EXPECT_LE(std::strlen(degree.data()), 3u);
    }
}

}  // namespace
