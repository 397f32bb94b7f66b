// talvoren-qrb's output: one line, or one JSON object, per target.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "db/paths.h"
#include "db/targets.h"

enum class DistanceUnit { mi, km };

// "W1 = W1, Boston, MA, USA (FN42li)  SP 86.6  LP 266.6  SP 2488 mi 4004 km  LP 22369 mi
// 35999 km" on one line; a bearing that is not defined shows as "-", one that would show as
// 360.0 as 0.0. A record's texts are turned from code page 437 to UTF-8; control bytes of
// any text show as '?'.
std::string text_line(const Station& target, const Paths& p, DistanceUnit first);

// --zones's addition to a text line, for a target cty.dat places: "  JA AS CQ 25 ITU 45
// UTC+9 03:12", the entity's primary prefix, continent, zones, offset from UTC (East
// positive, "UTC+5:30", "UTC-3:30", "UTC+0") and its local standard time at now; empty for
// any other target.
std::string zones_text(const Station& target, std::time_t now);

// The time local times are told at: SOURCE_DATE_EPOCH when it holds a whole number of
// seconds since 1970, as reproducible builds set it, else the system clock.
std::time_t report_now();

// What the home object tells of the files behind it.
struct HomeFiles {
    std::string folder;                      // the user's folder
    std::optional<std::string> cty_version;  // "2023-05-02"; none when cty.dat was not read
                                             // or has no version
};

// One JSON object on one line, with the home station (and files), the target and both paths;
// numbers at full precision (a bearing that would show as 360 as 0), an undefined bearing as
// null, longitudes East positive. The target ends with its entity, continent, cq_zone,
// itu_zone, utc_offset (hours, East positive) and local_time ("HH:MM" at now), null for a
// target cty.dat does not place (local_time also without now).
// With sun_at, the home and target objects end with "sun", sun_json's object at that moment.
std::string json_line(const Station& home, const Station& target, const Paths& p,
                      DistanceUnit first, const HomeFiles& files = {},
                      std::optional<std::time_t> now = std::nullopt,
                      std::optional<std::time_t> sun_at = std::nullopt);

// --sun's first line, of the home station: "Home CN87 = 47.5000N 123.0000W (CN87mm)" and
// sun_text's part at the moment at.
std::string home_sun_line(const Station& home, std::time_t at);

// A text as a JSON string. Text that is not UTF-8 (a record's 8-bit bytes) is read as
// Latin-1, so the output always parses.
std::string json_string(std::string_view text);
