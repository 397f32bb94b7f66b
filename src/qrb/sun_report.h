// --sun's part of talvoren-qrb's output: a station's civil dawn, sunrise, sunset and civil
// dusk on the UTC date of a moment, and the sun's altitude there at that moment.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "db/targets.h"

// --at's moment: "2027-03-20T18:00Z" or "2027-03-20T18:00:30Z" (UTC), or a date alone
// ("2027-03-20", its 00:00 UTC). Nothing for anything else.
std::optional<std::time_t> parse_utc_moment(std::string_view text);

// "  sun dawn 13:44Z rise 14:15Z set 2027-03-21 02:25Z dusk 2027-03-21 02:55Z alt 33.6":
// the times to the nearest minute, with the date where it is not at's UTC date, "polar day"
// or "polar night" in place of a time, and " grey line" at the end while the altitude of the
// sun's centre (geometric, degrees) lies between -6 and +1.
std::string sun_text(const Station& s, std::time_t at);

// The same as a JSON object: civil_dawn, sunrise, sunset and civil_dusk as
// "2027-03-20T14:15:01Z" or "polar day" / "polar night", altitude, grey_line.
std::string sun_json(const Station& s, std::time_t at);
