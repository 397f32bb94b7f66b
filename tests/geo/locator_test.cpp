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

}  // namespace
