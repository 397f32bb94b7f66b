// The azimuth commanded for a bearing on rotators with different ranges. Expected values are
// worked by hand: the equivalent angles of the bearing (bearing + k * 360) that lie in range,
// and of those the nearest to where the rotator stands.
#include <gtest/gtest.h>

#include <optional>

#include "rotator/azimuth.h"

namespace {

struct Case {
    double bearing_deg;
    double min_az, max_az;
    std::optional<double> current_az;
    double expected_az;
};

constexpr std::optional<double> kUnknown = std::nullopt;

const Case kCases[] = {
    // 0..360: the bearing itself, wherever the rotator stands; North is either end, the
    // nearer one.
    {79, 0, 360, kUnknown, 79},
    {79, 0, 360, 350.0, 79},
    {0, 0, 360, 200.0, 360},
    {0, 0, 360, 100.0, 0},
    {360, 0, 360, 10.0, 0},
    {359.6, 0, 360, kUnknown, 359.6},
    // -180..180 (South-stop rotators): the western half is negative.
    {79, -180, 180, kUnknown, 79},
    {270, -180, 180, kUnknown, -90},
    {190.5, -180, 180, 0.0, -169.5},
    // 180 is both ends: the nearer one.
    {180, -180, 180, -170.0, -180},
    {180, -180, 180, 170.0, 180},
    {180, -180, 180, kUnknown, -180},
    // 0..450 (overlap): the shorter way from the current position.
    {30, 0, 450, kUnknown, 30},
    {30, 0, 450, 400.0, 390},
    {30, 0, 450, 100.0, 30},
    {30, 0, 450, 209.9, 30},  // 179.9 back to 30, 180.1 on to 390
    {30, 0, 450, 210.1, 390},
    {30, 0, 450, 210.0, 30},  // as far either way: the lower
    {80, 0, 450, 440.0, 440},
    {100, 0, 450, 440.0, 100},  // 460 is past the stop
    {350, 0, 450, 100.0, 350},
    // Hamlib's dummy rotator: -180..450.
    {79, -180, 450, 0.0, 79},
    {79, -180, 450, 300.0, 439},
    {300, -180, 450, 0.0, -60},
    // A range shorter than a turn: the end nearer the bearing.
    {200, 0, 180, kUnknown, 180},
    {350, 0, 180, kUnknown, 0},
    {90, 0, 180, kUnknown, 90},
    // Limits a rounding off the bearing still hold it.
    {0, 0.0000001, 360, kUnknown, 0.0000001},
    {360, 0, 359.9999999, kUnknown, 0},
    // No usable range: the bearing as it is.
    {123, 0, 0, kUnknown, 123},
};

TEST(RotatorAzimuth, TableOfRanges) {
    for (const Case& c : kCases) {
        const double got =
            rotator::rotator_azimuth(c.bearing_deg, c.min_az, c.max_az, c.current_az);
        EXPECT_NEAR(got, c.expected_az, 1e-12)
            << "bearing " << c.bearing_deg << " range " << c.min_az << ".." << c.max_az << " at "
            << (c.current_az ? *c.current_az : -999);
        EXPECT_GE(got, c.min_az < c.max_az ? c.min_az : got);
        EXPECT_LE(got, c.min_az < c.max_az ? c.max_az : got);
    }
}

}  // namespace
