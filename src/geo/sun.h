// The sun as NOAA's solar calculator computes it (after Meeus): where it stands overhead, how
// high it stands at a place, and the day's rising, setting and civil twilight there.
// Times are seconds since the Unix epoch, UTC; longitudes are East positive; angles degrees.
#pragma once

#include <cstdint>

// The centre's distance from the zenith at sunrise and sunset of the upper limb with the
// usual refraction, and at civil dawn and dusk.
inline constexpr double kSunriseZenithDegrees = 90.833;
inline constexpr double kCivilZenithDegrees = 96.0;

struct SubsolarPoint {
    double latitude;   // degrees, North positive
    double longitude;  // degrees, East positive, -180 up to 180
};

// The declination and the equation of time at a moment.
struct SunPosition {
    double declination_degrees;
    double equation_of_time_minutes;
};

SunPosition sun_position(double unix_seconds);
SubsolarPoint subsolar_point(double unix_seconds);

// The geometric altitude of the sun's centre (no refraction) at a place and moment.
double sun_altitude(double latitude, double east_longitude, double unix_seconds);

// Where a place stands: in day, in civil twilight (the centre beyond the terminator at
// 90.833 degrees from the subsolar point, but within 96), or darker.
enum class SunLight { day, civil_twilight, dark };
SunLight sun_light(double latitude, double east_longitude, double unix_seconds);

// Night: the centre more than 90.833 degrees from the subsolar point.
inline bool in_night(double latitude, double east_longitude, double unix_seconds) {
    return sun_light(latitude, east_longitude, unix_seconds) != SunLight::day;
}

enum class SunEventKind { civil_dawn, sunrise, sunset, civil_dusk };

// A time, or the whole day on one side of the event's angle: polar_day when the centre
// never sinks past it, polar_night when it never rises above it.
enum class SunVerdict { time, polar_day, polar_night };

struct SunEvent {
    SunVerdict verdict;
    double unix_seconds;  // the event's moment when verdict is time, else the day's noon
};

// The days since the Unix epoch of a moment's UTC date.
std::int64_t utc_day(double unix_seconds);

// The event of the solar day whose transit is nearest the date's local mean noon (12:00 UTC
// less the longitude's hours; +180 and -180 thus name the date's two ends): rising and dawn
// before the transit, setting and dusk after it, so they may fall on the UTC day before or
// after. Declination and equation of time are taken at the event's own moment.
SunEvent sun_event(double latitude, double east_longitude, std::int64_t utc_day, SunEventKind kind);

struct SunDay {
    SunEvent civil_dawn;
    SunEvent sunrise;
    SunEvent sunset;
    SunEvent civil_dusk;
};

SunDay sun_day(double latitude, double east_longitude, std::int64_t utc_day);
