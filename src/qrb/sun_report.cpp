#include "qrb/sun_report.h"

#include <cmath>
#include <cstdio>

#include "geo/sun.h"
#include "geo/utc_time.h"

namespace {

constexpr double kGreyLineLowDegrees = -6.0;
constexpr double kGreyLineHighDegrees = 1.0;

// Whole seconds, so that a printed minute and date never disagree.
std::tm utc_of(double unix_seconds) {
    const auto t = static_cast<std::time_t>(std::floor(unix_seconds));
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

std::string clock_text(const std::tm& tm, bool seconds) {
    char text[48];
    if (seconds) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", tm.tm_hour, tm.tm_min);
    }
    return text;
}

std::string date_text(const std::tm& tm) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday);
    return text;
}

std::string polar_text(SunVerdict v) {
    return v == SunVerdict::polar_day ? "polar day" : "polar night";
}

std::string event_text(const SunEvent& e, std::int64_t day) {
    if (e.verdict != SunVerdict::time) {
        return polar_text(e.verdict);
    }
    const double minute = std::floor((e.unix_seconds + 30.0) / 60.0) * 60.0;
    const std::tm tm = utc_of(minute);
    return (utc_day(minute) == day ? "" : date_text(tm) + " ") + clock_text(tm, false) + "Z";
}

std::string event_json(const SunEvent& e) {
    if (e.verdict != SunVerdict::time) {
        return "\"" + polar_text(e.verdict) + "\"";
    }
    const std::tm tm = utc_of(std::round(e.unix_seconds));
    return "\"" + date_text(tm) + "T" + clock_text(tm, true) + "Z\"";
}

double east_longitude(const Station& s) {
    return -s.west_longitude_deg;
}

bool grey_line(double altitude) {
    return altitude >= kGreyLineLowDegrees && altitude <= kGreyLineHighDegrees;
}

}  // namespace

std::optional<std::time_t> parse_utc_moment(std::string_view text) {
    // A date alone is its 00:00 UTC.
    const std::optional<std::int64_t> moment =
        text.size() == 10 ? parse_utc_time(std::string(text) + "T00:00Z") : parse_utc_time(text);
    if (!moment) {
        return std::nullopt;
    }
    return static_cast<std::time_t>(*moment);
}

std::string sun_text(const Station& s, std::time_t at) {
    const double t = static_cast<double>(at);
    const std::int64_t day = utc_day(t);
    const SunDay d = sun_day(s.latitude_deg, east_longitude(s), day);
    const double altitude = sun_altitude(s.latitude_deg, east_longitude(s), t);
    char alt[24];
    std::snprintf(alt, sizeof alt, "%.1f", altitude);
    return "  sun dawn " + event_text(d.civil_dawn, day) + " rise " + event_text(d.sunrise, day) +
           " set " + event_text(d.sunset, day) + " dusk " + event_text(d.civil_dusk, day) +
           " alt " + (std::string(alt) == "-0.0" ? "0.0" : alt) +
           (grey_line(altitude) ? " grey line" : "");
}

std::string sun_json(const Station& s, std::time_t at) {
    const double t = static_cast<double>(at);
    const SunDay d = sun_day(s.latitude_deg, east_longitude(s), utc_day(t));
    const double altitude = sun_altitude(s.latitude_deg, east_longitude(s), t);
    char alt[24];
    std::snprintf(alt, sizeof alt, "%.6f", altitude);
    return std::string("{\"civil_dawn\":") + event_json(d.civil_dawn) +
           ",\"sunrise\":" + event_json(d.sunrise) + ",\"sunset\":" + event_json(d.sunset) +
           ",\"civil_dusk\":" + event_json(d.civil_dusk) + ",\"altitude\":" + alt +
           ",\"grey_line\":" + (grey_line(altitude) ? "true" : "false") + "}";
}
