// The azimuth commanded for a bearing on rotators with different ranges, for antennas at an
// angle to the rotator and antennas that work both ways, and the bearing an antenna shows for
// the rotator's reading. Expected values are worked by hand: the equivalent angles of the
// bearing (bearing + k * 360) that lie in range, and of those the nearest to where the
// rotator stands; the bearing less the offset; of a bearing and its reciprocal, the one the
// rotator reaches nearer.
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

TEST(AntennaAzimuth, AnAntennaThatPointsAsTheRotatorReadsTurnsAsBefore) {
    for (const Case& c : kCases) {
        EXPECT_EQ(rotator::antenna_azimuth(c.bearing_deg, {}, c.min_az, c.max_az, c.current_az),
                  rotator::rotator_azimuth(c.bearing_deg, c.min_az, c.max_az, c.current_az))
            << "bearing " << c.bearing_deg << " range " << c.min_az << ".." << c.max_az;
    }
}

struct AntennaCase {
    double bearing_deg;
    rotator::Antenna antenna;
    double min_az, max_az;
    std::optional<double> current_az;
    double expected_az;
};

constexpr rotator::Antenna kOffset30{30, false};
constexpr rotator::Antenna kBothWays{0, true};

const AntennaCase kAntennaCases[] = {
    // Mounted 30 degrees clockwise of the rotator's reading: the rotator turns to the bearing
    // less 30, within its range.
    {79, kOffset30, 0, 360, kUnknown, 49},
    {10, kOffset30, 0, 360, kUnknown, 340},
    {10, kOffset30, -180, 180, kUnknown, -20},
    {100, kOffset30, 0, 450, 400.0, 430},  // 70 or 430: the nearer
    {350, {-30, false}, 0, 360, kUnknown, 20},
    {79, {390, false}, 0, 360, kUnknown, 49},   // a turn and 30
    {79, {-330, false}, 0, 360, kUnknown, 49},  // a turn less 330
    {0, {90, false}, 0, 360, kUnknown, 270},
    {10, kOffset30, 0, 0, kUnknown, 340},  // no range: the direction, within one turn
    // Both ways: the bearing or its reciprocal, whichever is the shorter turn; the short and
    // the long path (the reciprocal) turn alike.
    {79, kBothWays, 0, 360, 250.0, 259},
    {259, kBothWays, 0, 360, 250.0, 259},
    {79, kBothWays, 0, 360, 100.0, 79},
    {259, kBothWays, 0, 360, 100.0, 79},
    {79, kBothWays, 0, 360, kUnknown, 79},  // the lower where the position is unknown
    {259, kBothWays, 0, 360, kUnknown, 79},
    {79, kBothWays, 0, 360, 169.0, 79},  // 90 degrees either way: the lower
    {259, kBothWays, 0, 360, 169.0, 79},
    {270, kBothWays, -180, 180, 10.0, 90},  // -90 is 100 away, 90 only 80
    {90, kBothWays, -180, 180, 10.0, 90},
    {30, kBothWays, 0, 450, 400.0, 390},  // 390 is 10 away, 210 190
    {210, kBothWays, 0, 450, 400.0, 390},
    {190, kBothWays, -180, 450, 0.0, 10},  // Hamlib's dummy: 10 rather than -170
    {10, kBothWays, -180, 450, 0.0, 10},
    // A range too short for one of the two: the other, reached exactly, even when the end
    // is nearer.
    {200, kBothWays, 0, 180, kUnknown, 20},
    {200, kBothWays, 0, 180, 175.0, 20},
    {20, kBothWays, 0, 180, 175.0, 20},
    {259, kBothWays, 0, 0, kUnknown, 79},  // no range: the lower of the two
    {79, kBothWays, 0, 0, kUnknown, 79},
    // Both: 49 or 229, the nearer to 250.
    {79, {30, true}, 0, 360, 250.0, 229},
    {259, {30, true}, 0, 360, 250.0, 229},
};

TEST(AntennaAzimuth, TableOfAntennas) {
    for (const AntennaCase& c : kAntennaCases) {
        EXPECT_NEAR(
            rotator::antenna_azimuth(c.bearing_deg, c.antenna, c.min_az, c.max_az, c.current_az),
            c.expected_az, 1e-9)
            << "bearing " << c.bearing_deg << " offset " << c.antenna.offset_deg
            << (c.antenna.bidirectional ? " both ways" : "") << " range " << c.min_az << ".."
            << c.max_az << " at " << (c.current_az ? *c.current_az : -999);
    }
}

struct ReadingCase {
    double azimuth_deg;
    rotator::Antenna antenna;
    std::optional<double> toward_deg;
    double expected_deg;
};

TEST(AntennaBearing, TheRotatorsReadingAsTheAntennasBearing) {
    const ReadingCase cases[] = {
        {49, kOffset30, kUnknown, 79},
        {340, kOffset30, kUnknown, 10},
        {-20, kOffset30, kUnknown, 10},
        {430, kOffset30, kUnknown, 100},
        {20, {-30, false}, kUnknown, 350},
        {0, {}, kUnknown, 0},
        {360, {}, kUnknown, 0},
        {-90, {}, kUnknown, 270},
        {259, {}, 79.0, 259},  // one way: the reading, wherever it was meant to point
        // Both ways: the one of the two nearer the bearing asked for.
        {259, kBothWays, 79.0, 79},
        {259, kBothWays, 259.0, 259},
        {259, kBothWays, kUnknown, 259},
        {10, kBothWays, 190.0, 190},
        {5, kBothWays, 190.0, 185},  // stopped 5 degrees short
        {229, {30, true}, 79.0, 79},
    };
    for (const ReadingCase& c : cases) {
        EXPECT_NEAR(rotator::antenna_bearing(c.azimuth_deg, c.antenna, c.toward_deg),
                    c.expected_deg, 1e-9)
            << "reading " << c.azimuth_deg << " offset " << c.antenna.offset_deg;
    }
}

}  // namespace
