// What the forms' coordinate fields make of hemisphere letters: a South after a latitude or an
// East after a longitude turns an unsigned number, and the field then shows the number stored;
// an E straight after a whole number is an exponent left unfinished, and any other text keeps
// the number it begins with, shown as typed.
#pragma once

namespace testing_support {

struct HemisphereText {
    const char* typed;
    bool latitude;  // else the longitude field
    double degrees;
    const char* shown;  // the field once the value is accepted
};

inline constexpr HemisphereText kHemisphereTexts[] = {
    {"11.58E", false, -11.58, "-11.58"},
    {"33.87S", true, -33.87, "-33.87"},
    {"33.87 S", true, -33.87, "-33.87"},
    {"33.87\xC2\xB0S", true, -33.87, "-33.87"},  // a degree sign in UTF-8
    {"33.87\xF8S", true, -33.87, "-33.87"},      // and as the keyboard gives it, in CP437
    {"1e", false, 1, "1e"},
    {"1E", false, 1, "1E"},
    {"12e", false, 12, "12e"},
    {"47.6N", true, 47.6, "47.6N"},
    {"122.33W", false, 122.33, "122.33W"},
    {"47.6 Seattle", true, 47.6, "47.6 Seattle"},
    {"11.58 East", false, 11.58, "11.58 East"},
    {"-11.58E", false, -11.58, "-11.58E"},
    {"47 36", true, 47, "47 36"},
    {"11 35 E", false, 11, "11 35 E"},
};

}  // namespace testing_support
