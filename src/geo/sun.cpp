#include "geo/sun.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kUnixEpochJulianDay = 2440587.5;
constexpr double kJ2000JulianDay = 2451545.0;
// Three passes bring the times within a second of the fixed point.
constexpr int kEventPasses = 3;

double sin_deg(double degrees) {
    return std::sin(degrees * kRadiansPerDegree);
}
double cos_deg(double degrees) {
    return std::cos(degrees * kRadiansPerDegree);
}

// -180 up to (not including) 180.
double wrap_longitude(double degrees) {
    const double wrapped = std::fmod(degrees + 180.0, 360.0);
    return (wrapped < 0.0 ? wrapped + 360.0 : wrapped) - 180.0;
}

// The hour angle in degrees at which the centre stands zenith_degrees from the zenith, or
// the cosine beyond +-1 when it never does that day (above 1: it stays below; under -1: it
// stays above).
double hour_angle_cosine(double latitude, double declination, double zenith_degrees) {
    const double across = cos_deg(latitude) * cos_deg(declination);
    const double along = cos_deg(zenith_degrees) - sin_deg(latitude) * sin_deg(declination);
    // At a pole every hour angle is the same one: the declination alone decides.
    if (std::fabs(across) < 1e-12)
        return along > 0.0 ? 2.0 : -2.0;
    return along / across;
}

}  // namespace

SunPosition sun_position(double unix_seconds) {
    const double julian_day = unix_seconds / kSecondsPerDay + kUnixEpochJulianDay;
    const double t = (julian_day - kJ2000JulianDay) / 36525.0;

    const double mean_longitude = std::fmod(280.46646 + t * (36000.76983 + t * 0.0003032), 360.0);
    const double mean_anomaly = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double eccentricity = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    const double centre = sin_deg(mean_anomaly) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                          sin_deg(2.0 * mean_anomaly) * (0.019993 - 0.000101 * t) +
                          sin_deg(3.0 * mean_anomaly) * 0.000289;
    const double omega = 125.04 - 1934.136 * t;
    const double apparent_longitude = mean_longitude + centre - 0.00569 - 0.00478 * sin_deg(omega);
    const double mean_obliquity =
        23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
    const double obliquity = mean_obliquity + 0.00256 * cos_deg(omega);

    const double declination =
        std::asin(sin_deg(obliquity) * sin_deg(apparent_longitude)) / kRadiansPerDegree;
    const double y = std::pow(std::tan(obliquity / 2.0 * kRadiansPerDegree), 2);
    const double equation_radians =
        y * sin_deg(2.0 * mean_longitude) - 2.0 * eccentricity * sin_deg(mean_anomaly) +
        4.0 * eccentricity * y * sin_deg(mean_anomaly) * cos_deg(2.0 * mean_longitude) -
        0.5 * y * y * sin_deg(4.0 * mean_longitude) -
        1.25 * eccentricity * eccentricity * sin_deg(2.0 * mean_anomaly);
    return {declination, 4.0 * equation_radians / kRadiansPerDegree};
}

std::int64_t utc_day(double unix_seconds) {
    return static_cast<std::int64_t>(std::floor(unix_seconds / kSecondsPerDay));
}

SubsolarPoint subsolar_point(double unix_seconds) {
    const SunPosition sun = sun_position(unix_seconds);
    const double day_start = static_cast<double>(utc_day(unix_seconds)) * kSecondsPerDay;
    const double utc_hours = (unix_seconds - day_start) / 3600.0;
    return {sun.declination_degrees,
            wrap_longitude(-15.0 * (utc_hours - 12.0) - sun.equation_of_time_minutes / 4.0)};
}

double sun_altitude(double latitude, double east_longitude, double unix_seconds) {
    const SubsolarPoint sun = subsolar_point(unix_seconds);
    const double sine =
        sin_deg(latitude) * sin_deg(sun.latitude) +
        cos_deg(latitude) * cos_deg(sun.latitude) * cos_deg(east_longitude - sun.longitude);
    return std::asin(std::clamp(sine, -1.0, 1.0)) / kRadiansPerDegree;
}

SunLight sun_light(double latitude, double east_longitude, double unix_seconds) {
    const double zenith = 90.0 - sun_altitude(latitude, east_longitude, unix_seconds);
    if (zenith <= kSunriseZenithDegrees)
        return SunLight::day;
    return zenith <= kCivilZenithDegrees ? SunLight::civil_twilight : SunLight::dark;
}

SunEvent sun_event(double latitude, double east_longitude, std::int64_t utc_day,
                   SunEventKind kind) {
    const bool morning = kind == SunEventKind::civil_dawn || kind == SunEventKind::sunrise;
    const double zenith = kind == SunEventKind::sunrise || kind == SunEventKind::sunset
                              ? kSunriseZenithDegrees
                              : kCivilZenithDegrees;
    const double day_start = static_cast<double>(utc_day) * kSecondsPerDay;
    // +180 and -180 are the same meridian but name the two ends of the UTC date.
    const double longitude =
        std::fabs(east_longitude) <= 180.0 ? east_longitude : wrap_longitude(east_longitude);

    // The transit first, then the event from the sun at the last estimate of its moment.
    double moment = day_start + (720.0 - 4.0 * longitude) * 60.0;
    moment = day_start +
             (720.0 - 4.0 * longitude - sun_position(moment).equation_of_time_minutes) * 60.0;
    const double noon = moment;
    for (int pass = 0; pass < kEventPasses; ++pass) {
        const SunPosition sun = sun_position(moment);
        const double cosine = hour_angle_cosine(latitude, sun.declination_degrees, zenith);
        if (cosine > 1.0)
            return {SunVerdict::polar_night, noon};
        if (cosine < -1.0)
            return {SunVerdict::polar_day, noon};
        const double hour_angle = std::acos(cosine) / kRadiansPerDegree;
        const double offset = morning ? hour_angle : -hour_angle;
        moment =
            day_start + (720.0 - 4.0 * (longitude + offset) - sun.equation_of_time_minutes) * 60.0;
    }
    return {SunVerdict::time, moment};
}

SunDay sun_day(double latitude, double east_longitude, std::int64_t utc_day) {
    return {sun_event(latitude, east_longitude, utc_day, SunEventKind::civil_dawn),
            sun_event(latitude, east_longitude, utc_day, SunEventKind::sunrise),
            sun_event(latitude, east_longitude, utc_day, SunEventKind::sunset),
            sun_event(latitude, east_longitude, utc_day, SunEventKind::civil_dusk)};
}
