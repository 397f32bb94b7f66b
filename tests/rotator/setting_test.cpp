// TALVOREN_ROTATOR as a ham writes it for rotctl, TALVOREN_ROTATOR_OFFSET and
// TALVOREN_ROTATOR_BIDIRECTIONAL, and the mistakes that leave the rotator off.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "rotator/setting.h"

namespace {

using rotator::parse_setting;
using Conf = std::vector<std::pair<std::string, std::string>>;

struct Good {
    const char* text;
    int model;
    const char* device;
    int speed_baud;
    Conf conf;
};

TEST(RotatorSetting, OptionsAsRotctlTakesThem) {
    const Good cases[] = {
        {"-m 2 -r localhost:4533", 2, "localhost:4533", 0, {}},
        {"-m 202 -r /dev/ttyUSB0 -s 9600", 202, "/dev/ttyUSB0", 9600, {}},
        {"  -m1  ", 1, "", 0, {}},
        {"-m2 -r127.0.0.1:4533", 2, "127.0.0.1:4533", 0, {}},
        {"--model=603 --rot-file=/dev/ttyS0 --serial-speed=4800", 603, "/dev/ttyS0", 4800, {}},
        {"--model 603 --rot-file /dev/ttyS0", 603, "/dev/ttyS0", 0, {}},
        {"-m 2 -C timeout=500,retry=1 -C min_az=-180",
         2,
         "",
         0,
         {{"timeout", "500"}, {"retry", "1"}, {"min_az", "-180"}}},
        {"--set-conf=post_write_delay=10 -m 2", 2, "", 0, {{"post_write_delay", "10"}}},
        {"-C empty= -m 2", 2, "", 0, {{"empty", ""}}},
        {"-m 1 -m 2", 2, "", 0, {}},  // the later one counts, as with rotctl
        {"-m\t2\n", 2, "", 0, {}},
    };
    for (const Good& c : cases) {
        const rotator::ParsedSetting parsed = parse_setting(c.text);
        ASSERT_TRUE(parsed.device.has_value()) << c.text << ": " << parsed.error;
        EXPECT_EQ(parsed.error, "") << c.text;
        EXPECT_EQ(parsed.device->model, c.model) << c.text;
        EXPECT_EQ(parsed.device->device, c.device) << c.text;
        EXPECT_EQ(parsed.device->speed_baud, c.speed_baud) << c.text;
        EXPECT_EQ(parsed.device->conf, c.conf) << c.text;
    }
}

TEST(RotatorSetting, BlankNamesNoRotatorAndIsNoError) {
    for (const char* text : {"", " ", "\t \n"}) {
        const rotator::ParsedSetting parsed = parse_setting(text);
        EXPECT_FALSE(parsed.device.has_value()) << '"' << text << '"';
        EXPECT_EQ(parsed.error, "") << '"' << text << '"';
    }
}

TEST(RotatorSetting, MistakesAreToldInOneLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"-r localhost:4533", "names no rotator model (-m MODEL)"},
        {"-m", "\"-m\" needs a value (use -m MODEL, -r DEVICE, -s SPEED, -C PARM=VAL)"},
        {"-m two", "-m needs a model number, not \"two\""},
        {"-m 0", "-m needs a model number, not \"0\""},
        {"-m 2x", "-m needs a model number, not \"2x\""},
        {"-m 99999999999", "-m needs a model number, not \"99999999999\""},
        {"-m 2 -s fast", "-s needs a speed in baud, not \"fast\""},
        {"-m 2 -s -9600", "-s needs a speed in baud, not \"-9600\""},
        {"-m 2 -C timeout", "-C needs PARM=VAL, not \"timeout\""},
        {"-m 2 -C =5", "-C needs PARM=VAL, not \"=5\""},
        {"-m 2 -C a=1,", "-C needs PARM=VAL, not \"a=1,\""},
        {"-m 2 -t 4533", "unknown option \"-t\" (use -m MODEL, -r DEVICE, -s SPEED, -C PARM=VAL)"},
        {"2", "unknown option \"2\" (use -m MODEL, -r DEVICE, -s SPEED, -C PARM=VAL)"},
        {"--modell=2",
         "unknown option \"--modell=2\" (use -m MODEL, -r DEVICE, -s SPEED, -C PARM=VAL)"},
        {"-", "unknown option \"-\" (use -m MODEL, -r DEVICE, -s SPEED, -C PARM=VAL)"},
    };
    for (const auto& [text, error] : cases) {
        const rotator::ParsedSetting parsed = parse_setting(text);
        EXPECT_FALSE(parsed.device.has_value()) << text;
        EXPECT_EQ(parsed.error, error) << text;
    }
}

struct AntennaCase {
    const char* offset;
    const char* bidirectional;
    double offset_deg;
    bool both_ways;
};

TEST(AntennaSetting, DegreesAndBothWaysAsWritten) {
    const AntennaCase cases[] = {
        {nullptr, nullptr, 0, false}, {"", "", 0, false},
        {" ", "\t", 0, false},        {"30", nullptr, 30, false},
        {"-12.5", "0", -12.5, false}, {"+90", "1", 90, true},
        {" 45 ", " 1\n", 45, true},   {".5", nullptr, 0.5, false},
        {"370", nullptr, 370, false},  // a turn and 10: the same antenna as 10
        {nullptr, "1", 0, true},
    };
    for (const AntennaCase& c : cases) {
        const char* offset = c.offset != nullptr ? c.offset : "(unset)";
        const rotator::ParsedAntenna parsed = rotator::parse_antenna(c.offset, c.bidirectional);
        EXPECT_EQ(parsed.error, "") << offset;
        EXPECT_EQ(parsed.bad_setting, "") << offset;
        EXPECT_EQ(parsed.antenna.offset_deg, c.offset_deg) << offset;
        EXPECT_EQ(parsed.antenna.bidirectional, c.both_ways) << offset;
    }
}

struct AntennaMistake {
    const char* offset;
    const char* bidirectional;
    const char* bad_setting;
    const char* error;
};

TEST(AntennaSetting, MistakesNameTheSettingInOneLine) {
    constexpr const char* kOffset = "TALVOREN_ROTATOR_OFFSET";
    constexpr const char* kBothWays = "TALVOREN_ROTATOR_BIDIRECTIONAL";
    const AntennaMistake cases[] = {
        {"east", nullptr, kOffset,
         "TALVOREN_ROTATOR_OFFSET needs degrees (such as 30 or -12.5), not \"east\""},
        {"30deg", nullptr, kOffset,
         "TALVOREN_ROTATOR_OFFSET needs degrees (such as 30 or -12.5), not \"30deg\""},
        {"12,5", nullptr, kOffset,
         "TALVOREN_ROTATOR_OFFSET needs degrees (such as 30 or -12.5), not \"12,5\""},
        {"+-5", nullptr, kOffset,
         "TALVOREN_ROTATOR_OFFSET needs degrees (such as 30 or -12.5), not \"+-5\""},
        {"-", nullptr, kOffset,
         "TALVOREN_ROTATOR_OFFSET needs degrees (such as 30 or -12.5), not \"-\""},
        {"1e3", nullptr, kOffset,
         "TALVOREN_ROTATOR_OFFSET needs degrees (such as 30 or -12.5), not \"1e3\""},
        {"nan", nullptr, kOffset,
         "TALVOREN_ROTATOR_OFFSET needs degrees (such as 30 or -12.5), not \"nan\""},
        {"inf", nullptr, kOffset,
         "TALVOREN_ROTATOR_OFFSET needs degrees (such as 30 or -12.5), not \"inf\""},
        {"3 0", nullptr, kOffset,
         "TALVOREN_ROTATOR_OFFSET needs degrees (such as 30 or -12.5), not \"3 0\""},
        {nullptr, "yes", kBothWays, "TALVOREN_ROTATOR_BIDIRECTIONAL needs 1 or 0, not \"yes\""},
        {"30", "2", kBothWays, "TALVOREN_ROTATOR_BIDIRECTIONAL needs 1 or 0, not \"2\""},
        // The offset is told first.
        {"x", "x", kOffset,
         "TALVOREN_ROTATOR_OFFSET needs degrees (such as 30 or -12.5), not \"x\""},
    };
    for (const AntennaMistake& c : cases) {
        const rotator::ParsedAntenna parsed = rotator::parse_antenna(c.offset, c.bidirectional);
        EXPECT_EQ(parsed.bad_setting, c.bad_setting) << c.error;
        EXPECT_EQ(parsed.error, c.error);
    }
}

}  // namespace
