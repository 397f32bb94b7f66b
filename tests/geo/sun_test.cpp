// The sun against PyEphem, through tests/data/sun/sun_events.txt (made by
// make_sun_events.py beside it), so that no run needs PyEphem.
#include "geo/sun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
    std::string place;
    double latitude;
    double longitude;
    std::string when;  // a date, or a moment for an altitude row
    std::string event;
    std::string result;
    bool boundary;
};

std::vector<Row> table() {
    std::ifstream in(TALVOREN_SOURCE_DIR "/tests/data/sun/sun_events.txt");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        Row r{};
        std::string mark;
        words >> r.place >> r.latitude >> r.longitude >> r.when >> r.event >> r.result >> mark;
        r.boundary = mark == "boundary";
        rows.push_back(r);
    }
    return rows;
}

// "2027-03-20" or "2027-03-20T18:00:00Z" as seconds since the epoch.
double seconds_of(const std::string& text) {
    std::tm tm{};
    if (text.size() == 10)
        std::sscanf(text.c_str(), "%d-%d-%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday);
    else
        std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec);
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return static_cast<double>(timegm(&tm));
}

SunEventKind kind_of(const std::string& name) {
    if (name == "civil_dawn")
        return SunEventKind::civil_dawn;
    if (name == "sunrise")
        return SunEventKind::sunrise;
    return name == "sunset" ? SunEventKind::sunset : SunEventKind::civil_dusk;
}

const char* verdict_name(SunVerdict v) {
    return v == SunVerdict::time        ? "time"
           : v == SunVerdict::polar_day ? "polar_day"
                                        : "polar_night";
}

// Measured against PyEphem: the times drift from it with latitude.
double tolerance_s(double latitude) {
    const double a = std::fabs(latitude);
    return a <= 60.0 ? 10.0 : a <= 72.0 ? 70.0 : 120.0;
}

TEST(Sun, TableHoldsEveryKindOfRow) {
    int events = 0, polar = 0, boundary = 0, next_date = 0, altitudes = 0;
    for (const Row& r : table()) {
        if (r.event == "altitude") {
            ++altitudes;
            continue;
        }
        ++events;
        polar += r.result.starts_with("polar");
        boundary += r.boundary;
        next_date += !r.result.starts_with("polar") && r.result.substr(0, 10) > r.when;
    }
    EXPECT_GT(events, 200);
    EXPECT_GT(polar, 20);
    EXPECT_GT(boundary, 4);
    EXPECT_GT(next_date, 10);
    EXPECT_GT(altitudes, 40);
}

TEST(Sun, EventsAgreeWithPyEphem) {
    for (const Row& r : table()) {
        if (r.event == "altitude")
            continue;
        SCOPED_TRACE(r.place + " " + r.when + " " + r.event + " " + r.result);
        const SunEvent e =
            sun_event(r.latitude, r.longitude, utc_day(seconds_of(r.when)), kind_of(r.event));
        const bool expected_time = !r.result.starts_with("polar");
        const std::string expected = expected_time ? "time" : r.result;
        if (expected != verdict_name(e.verdict)) {
            EXPECT_TRUE(r.boundary) << "verdict " << verdict_name(e.verdict);
            continue;
        }
        if (expected_time) {
            EXPECT_NEAR(e.unix_seconds, seconds_of(r.result), tolerance_s(r.latitude));
        }
    }
}

TEST(Sun, AltitudeAgreesWithPyEphem) {
    for (const Row& r : table()) {
        if (r.event != "altitude")
            continue;
        SCOPED_TRACE(r.place + " " + r.when);
        const double expected = std::stod(r.result);
        const double t = seconds_of(r.when);
        EXPECT_NEAR(sun_altitude(r.latitude, r.longitude, t), expected, 0.01);
        // Clear of the lines, the light is the reference altitude's.
        const double zenith = 90.0 - expected;
        if (std::fabs(zenith - kSunriseZenithDegrees) > 0.02 &&
            std::fabs(zenith - kCivilZenithDegrees) > 0.02) {
            const SunLight light = zenith < kSunriseZenithDegrees ? SunLight::day
                                   : zenith < kCivilZenithDegrees ? SunLight::civil_twilight
                                                                  : SunLight::dark;
            EXPECT_EQ(sun_light(r.latitude, r.longitude, t), light);
            EXPECT_EQ(in_night(r.latitude, r.longitude, t), light != SunLight::day);
        }
    }
}

// A point distance_deg from (latitude, longitude) along its meridian northward, over the pole
// when it comes to one.
SubsolarPoint along_meridian(SubsolarPoint from, double distance_deg) {
    const double a = from.latitude + distance_deg;
    if (a <= 90.0)
        return {a, from.longitude};
    return {180.0 - a, from.longitude + 180.0};
}

// The subsolar point stands where the sun is overhead, and its antipode where it is lowest;
// 89, 92 and 97 degrees from it lie in day, civil twilight and the dark.
TEST(Sun, SubsolarPointAndTerminator) {
    for (const double t : {seconds_of("2027-03-20T18:00:00Z"), seconds_of("2027-06-21T12:00:00Z"),
                           seconds_of("2027-12-21T23:59:00Z")}) {
        const SubsolarPoint s = subsolar_point(t);
        EXPECT_GE(s.longitude, -180.0);
        EXPECT_LT(s.longitude, 180.0);
        EXPECT_NEAR(sun_altitude(s.latitude, s.longitude, t), 90.0, 1e-6);
        EXPECT_NEAR(sun_altitude(-s.latitude, s.longitude + 180.0, t), -90.0, 1e-6);
        const auto light = [&](double distance_deg) {
            const SubsolarPoint p = along_meridian(s, distance_deg);
            return sun_light(p.latitude, p.longitude, t);
        };
        EXPECT_EQ(light(89.0), SunLight::day);
        EXPECT_EQ(light(92.0), SunLight::civil_twilight);
        EXPECT_EQ(light(97.0), SunLight::dark);
    }
}

}  // namespace
