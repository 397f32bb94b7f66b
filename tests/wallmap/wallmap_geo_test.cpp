// The geodesy the wall map stands on: coordinates with hemisphere letters in both sign
// conventions, and the full-precision azimuthal view from home.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "geo/azimuthal.h"
#include "geo/getpixel_location.h"
#include "geo/hemisphere.h"
#include "geo/minutes.h"
#include "ui/state.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

TEST(HemisphereCoordinates, ReadsTheFormsHamsWrite) {
    const struct {
        const char* text;
        double latitude, west;  // degrees, North and West positive
    } cases[] = {
        {"47.6N 122.33W", 47.6, 122.33},
        {"33.87S,151.21E", -33.87, -151.21},
        {"33.87S, 151.21E", -33.87, -151.21},
        {"N51.5 W0.12", 51.5, 0.12},
        {"N 51.5 W 0.12", 51.5, 0.12},
        {"122.33W 47.6N", 47.6, 122.33},
        {"47.6\u00B0N 122.33\u00B0W", 47.6, 122.33},
        {"47.6n122.33w", 47.6, 122.33},
        {"90S 180E", -90.0, -180.0},
        {"0N 0E", 0.0, 0.0},
        {"  12N 5E  ", 12.0, -5.0},
    };
    for (const auto& c : cases) {
        const auto west = parse_hemisphere_coordinates(c.text, LongitudeSign::west_positive);
        ASSERT_TRUE(west.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(west->latitude, c.latitude) << c.text;
        EXPECT_DOUBLE_EQ(west->longitude, c.west) << c.text;
        const auto east = parse_hemisphere_coordinates(c.text, LongitudeSign::east_positive);
        ASSERT_TRUE(east.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(east->latitude, c.latitude) << c.text;
        EXPECT_DOUBLE_EQ(east->longitude, -c.west) << c.text;
    }
}

TEST(HemisphereCoordinates, RefusesWhatIsNotOnePlace) {
    for (const char* text : {"", "N", "47.6N", "47.6 122.33", "47.6N 122.33N", "122W 47E", "91N 0E",
                             "0N 180.5E", "-47.6N 122.33W", "47.6N 122.33W x", "47.6.1N 0E",
                             "47.6N 122.33W 5N", "NN47 5E", ".N 5E", "W1"}) {
        EXPECT_FALSE(parse_hemisphere_coordinates(text, LongitudeSign::west_positive).has_value())
            << text;
    }
}

// Reference values from PROJ's geod on the product's sphere, 60 nautical miles to the degree:
// geod +a=6366707.0195 +es=0 -I +units=km.
TEST(AzimuthalView, BearingAndDistanceAgreeWithGeod) {
    const struct {
        double home_lat, home_lon, lat, lon;  // degrees, East positive
        double bearing_deg, km;
    } cases[] = {
        {47.6, -122.33, 51.5, -0.12, 34.278674, 7695.834},
        {47.6, -122.33, -33.87, 151.21, 360.0 - 116.526017, 12461.740},
        {0.0, 0.0, 0.0, 90.0, 90.0, 10000.800},
        {-30.0, -170.0, 30.0, 10.5, 360.0 - 89.874999, 19953.484},
    };
    constexpr double kKmPerRadian = 6366.7070195;
    for (const auto& c : cases) {
        const PolarPosition p =
            look_at(view_from(c.home_lat, c.home_lon), to_unit_vector(c.lat, c.lon));
        EXPECT_NEAR(std::fmod(p.bearing_rad / kDegree + 360.0, 360.0), c.bearing_deg, 1e-5);
        EXPECT_NEAR(p.angle_rad * kKmPerRadian, c.km, 1e-3);
    }
}

// The screen map's bearing and distance (with the program's stored pi) and the wall map's
// must tell the same story.
TEST(AzimuthalView, AgreesWithTheScreenMapsBearingAndDistance) {
    qth.latitude = 47.6;
    qth.longitude = 122.33;
    const AzimuthalView view = view_from(47.6, -122.33);
    for (const auto& [lat_min, lon_min] :
         {std::pair{3090, -7}, std::pair{-2032, 9073}, std::pair{0, 0}, std::pair{-5000, 3000}}) {
        getpixel_location(static_cast<std::int16_t>(lat_min), static_cast<std::int16_t>(lon_min),
                          0);
        const PolarPosition p = look_at(view, to_unit_vector(lat_min / 60.0, lon_min / 60.0));
        EXPECT_NEAR(std::fmod(p.bearing_rad / kDegree + 360.0, 360.0), bearing, 1e-6);
        EXPECT_NEAR(p.angle_rad / kDegree * kMilesPerDegree, distance, 1e-4);
    }
}

// At the North Pole "up" is the meridian opposite the home's own, and everything else
// follows from it; the arc-cosine formulas lose their digits there.
TEST(AzimuthalView, StaysDefinedAtAPole) {
    const AzimuthalView pole = view_from(90.0, 0.0);
    const struct {
        double lon;
        double bearing_deg;
    } cases[] = {{180.0, 0.0}, {90.0, 90.0}, {0.0, 180.0}, {-90.0, -90.0}, {45.0, 135.0}};
    for (const auto& c : cases) {
        const PolarPosition p = look_at(pole, to_unit_vector(-60.0, c.lon));
        EXPECT_NEAR(p.bearing_rad / kDegree, c.bearing_deg, 1e-9) << c.lon;
        EXPECT_NEAR(p.angle_rad / kDegree, 150.0, 1e-9) << c.lon;
    }
    EXPECT_NEAR(look_at(pole, to_unit_vector(-90.0, 0.0)).angle_rad, std::numbers::pi, 1e-12);
}

TEST(AzimuthalView, PointAtUndoesLookAt) {
    const AzimuthalView view = view_from(-33.87, 151.21);
    for (const auto& [lat, lon] : {std::pair{51.5, -0.12}, std::pair{-89.0, 20.0},
                                   std::pair{33.8, -28.7}, std::pair{10.0, 170.0}}) {
        const GeoDegrees back = to_degrees(point_at(view, look_at(view, to_unit_vector(lat, lon))));
        EXPECT_NEAR(back.latitude, lat, 1e-9);
        EXPECT_NEAR(back.longitude_east, lon, 1e-9);
    }
}

TEST(AzimuthalView, GreatCircleMidpointLiesHalfWay) {
    const UnitVector a = to_unit_vector(0.0, 0.0), b = to_unit_vector(0.0, 90.0);
    const GeoDegrees mid = to_degrees(along_great_circle(a, b, 0.5));
    EXPECT_NEAR(mid.latitude, 0.0, 1e-12);
    EXPECT_NEAR(mid.longitude_east, 45.0, 1e-12);
    const GeoDegrees pole_way =
        to_degrees(along_great_circle(to_unit_vector(80.0, 0.0), to_unit_vector(80.0, 180.0), 0.5));
    EXPECT_NEAR(pole_way.latitude, 90.0, 1e-9);
}

}  // namespace
