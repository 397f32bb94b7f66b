// The words of the record forms: the home-station form and the editor's entry form ask for
// the same fields with the same prompts and hints.
#pragma once

#include <array>

enum QthText {
    kWelcomeTo,
    kBearingProgram,
    kEnterQthData,
    kCallsignPrompt,
    kCityPrompt,
    kCountryPrompt,
    kStatePrompt,
    kProvincePrompt,
    kLatitudePrompt,
    kLongitudePrompt,
    kCallsignHint,
    kCityHint,
    kCountryHint,
    kStateHint,
    kLatitudeHint,
    kLongitudeHint,
    kIsThisCorrect,
    kQthTextRows
};

inline constexpr std::array<const char*, kQthTextRows> qthtext = {
    "Welcome To",
    "Talvoren Bearing Program.",
    "Please enter your QTH data.",
    "Callsign: ",
    "City: ",
    "Country: ",
    "State: ",
    "Province: ",
    "Latitude: ",
    "Longitude: ",
    "Callsign cannot exceed 6 characters.",
    "City cannot exceed 18 characters.",
    "Country cannot exceed 12 characters.",
    "Two letter State or Province Abbreviation.",
    "+90 <> -90 Degrees (+) North, (-) South",
    "+180 <> -180 Degrees (+) West, (-) East",
    "Is this correct?  (Y,N)",
};
