// Maidenhead locators to the centre of their square, and the number a coordinate text
// starts with.
#include "geo/locator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geo/coordinate_text.h"

namespace {

struct Centre {
    const char* locator;
    double latitude;   // North positive
    double longitude;  // West positive
};

// Reference values: Hamlib 4.5 rotctl, command l (locator to longitude and latitude, East
// positive there), printed to six decimals.
const Centre kCentres[] = {
    {"CN87", 47.5, 123.0},
    {"JO62", 52.5, -13.0},
    {"AA00", -89.5, 179.0},
    {"RR99", 89.5, -179.0},
    {"CN87ts", 47.770833, 122.375},
    {"cn87TS", 47.770833, 122.375},
    {"JO62qm", 52.520833, -13.375},
    {"IO91wm", 51.520833, 0.125},
    {"FN31pr", 41.729167, 72.708333},
    {"QF56od", -33.854167, -151.208333},
    {"AA00aa", -89.979167, 179.958333},
    {"RR99xx", 89.979167, -179.958333},
    {"CN87ts52", 47.760417, 122.370833},
    {"AA00aa00", -89.997917, 179.995833},
    {"RR99xx99", 89.997917, -179.995833},
};

TEST(Locator, GivesTheCentreOfItsSquare) {
    for (const Centre& c : kCentres) {
        const auto centre = locator_centre(c.locator);
        ASSERT_TRUE(centre) << c.locator;
        EXPECT_NEAR(centre->latitude, c.latitude, 5e-7) << c.locator;
        EXPECT_NEAR(centre->longitude, c.longitude, 5e-7) << c.locator;
    }
}

TEST(Locator, AnythingElseIsNoLocator) {
    for (const char* text :
         {"", "C", "CN8", "CN87t", "CN87ts5", "CN87ts5x", "CN87ts52a", "SN87", "CS87", "CN87yx",
          "CN87ty", "8N87", "CNA7", "CN87ts5z", " CN87", "CN87 ", "CN-7", "47.5"}) {
        EXPECT_FALSE(locator_centre(text)) << text;
    }
}

struct Leading {
    const char* text;
    double value;
};

const Leading kLeading[] = {
    {"47.6", 47.6}, {"47.6N", 47.6}, {"11.58E", 11.58}, {"47 36", 47}, {"  -12.5", -12.5},
    {"+4.5e1", 45}, {"1e", 1},       {"1e+", 1},        {".5", 0.5},   {"5.", 5},
    {"0x1A", 0},    {"0x5A", 0},     {"nan", 0},        {"inf", 0},    {"-infinity", 0},
    {"abc", 0},     {".", 0},        {"", 0},           {"-", 0},      {"1e999", HUGE_VAL},
};

TEST(LeadingNumber, ReadsOnlyTheDecimalNumberATextStartsWith) {
    for (const Leading& c : kLeading) {
        EXPECT_EQ(leading_number(c.text), c.value) << c.text;
    }
}

struct FormText {
    const char* text;
    form_axis axis;
    double degrees;  // North and West positive, as the forms store them
    bool turned;
};

constexpr auto kLat = form_axis::latitude;
constexpr auto kLon = form_axis::longitude;

// S after a latitude and E after a longitude turn an unsigned number, with at most one blank
// or degree sign (CP437 0xF8, or UTF-8 as a script types it) between and only blanks after.
// E straight after a whole number is an unfinished exponent. Every other text reads as
// leading_number does.
const FormText kFormTexts[] = {
    {"33.87S", kLat, -33.87, true},
    {"33.87s", kLat, -33.87, true},
    {"33.87 S", kLat, -33.87, true},
    {"33.87\xF8S", kLat, -33.87, true},
    {"33.87\xC2\xB0S", kLat, -33.87, true},
    {"  33.87S  ", kLat, -33.87, true},
    {"33S", kLat, -33, true},
    {"3.387e1S", kLat, -33.87, true},
    {"11.58E", kLon, -11.58, true},
    {"11.58e", kLon, -11.58, true},
    {".5E", kLon, -0.5, true},
    {"11 E", kLon, -11, true},
    {"11\xF8"
     "E",
     kLon, -11, true},
    {"11\xC2\xB0"
     "e",
     kLon, -11, true},
    {"1.158e1E", kLon, -11.58, true},
    {"1e", kLon, 1, false},
    {"1E", kLon, 1, false},
    {"12e", kLon, 12, false},
    {"11.E", kLon, 11, false},
    {"47.6N", kLat, 47.6, false},
    {"122.33W", kLon, 122.33, false},
    {"47.6 Seattle", kLat, 47.6, false},
    {"11.58 East", kLon, 11.58, false},
    {"-11.58E", kLon, -11.58, false},
    {"+11.58E", kLon, 11.58, false},
    {"-33.87S", kLat, -33.87, false},
    {"47 36", kLat, 47, false},
    {"11 35 E", kLon, 11, false},
    {"33.87  S", kLat, 33.87, false},
    {"33.87 \xF8S", kLat, 33.87, false},
    {"33.87SS", kLat, 33.87, false},
    {"33.87S.", kLat, 33.87, false},
    {"33.87E", kLat, 33.87, false},
    {"11.58S", kLon, 11.58, false},
    {"\xC2\xB0S", kLat, 0, false},
    {"S", kLat, 0, false},
    {"E", kLon, 0, false},
    {"", kLon, 0, false},
};

TEST(FormCoordinate, TurnsTheSignOnlyForATrailingSouthOrEast) {
    for (const FormText& c : kFormTexts) {
        const form_coordinate read = read_form_coordinate(c.text, c.axis);
        EXPECT_EQ(read.degrees, c.degrees) << c.text;
        EXPECT_EQ(read.turned, c.turned) << c.text;
        if (!c.turned) {
            EXPECT_EQ(read.degrees, leading_number(c.text)) << c.text;
        }
    }
}

}  // namespace
