// The home station: its form, its file HOMEQTH.DAT, the map it renders and its display.
#include "ui/checkqth.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "geo/getpixel_location.h"
#include "geo/minutes.h"
#include "platform/console.h"
#include "platform/screen.h"
#include "support/hemisphere_texts.h"
#include "support/scripted_display.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "ui/menu.h"
#include "ui/state.h"

namespace {

namespace fs = std::filesystem;
using platform::text_screen;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Attributes on the light grey window.
constexpr int kOnGrey = 0x70;
constexpr int kBlackText = kOnGrey | 0;
constexpr int kBlueText = kOnGrey | 1;
constexpr int kRedText = kOnGrey | 4;
constexpr int kMagentaText = kOnGrey | 5;
constexpr int kBrownText = kOnGrey | 6;
constexpr int kBlinkingRedText = kOnGrey | 0x80 | 4;

// The form's rows and columns are those of the menu window, screen column 9, row 7.
constexpr int kColumn0 = 8;
constexpr int kRow0 = 6;
constexpr int kHintRow = 13;

std::string screen_text(int column, int row, int n) {
    std::string s;
    for (int c = column; c < column + n && c <= 80; ++c) {
        s += static_cast<char>(text_screen().at(c, row).ch);
    }
    return s;
}

// The text at a window position, to the end of the window row, without trailing blanks.
std::string window_text(int column, int row) {
    std::string s = screen_text(kColumn0 + column, kRow0 + row, 71 - (kColumn0 + column) + 1);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Checks a text and its attribute at a window position.
void expect_text(int column, int row, const std::string& text, int attr) {
    EXPECT_EQ(screen_text(kColumn0 + column, kRow0 + row, static_cast<int>(text.size())), text)
        << "at column " << column << ", row " << row;
    for (int k = 0; k < static_cast<int>(text.size()); ++k) {
        EXPECT_EQ(text_screen().at(kColumn0 + column + k, kRow0 + row).attr, attr)
            << text << ", character " << k;
    }
}

void expect_cursor(int column, int row) {
    EXPECT_EQ(text_screen().cursor_column(), kColumn0 + column);
    EXPECT_EQ(text_screen().cursor_row(), kRow0 + row);
}

locations record(const char* callsign, const char* city, const char* state, const char* country,
                 double latitude, double longitude) {
    locations r{};
    std::strcpy(r.callsign.data(), callsign);
    std::strcpy(r.city.data(), city);
    std::strcpy(r.state.data(), state);
    std::strcpy(r.country.data(), country);
    r.latitude = latitude;
    r.longitude = longitude;
    return r;
}

std::string bytes_of(const locations& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// The meaning of a record: its texts up to their terminators and the exact doubles. The bytes
// after a terminator may hold the rest of an earlier, longer value.
std::string described(const locations& r) {
    char text[160];
    std::snprintf(text, sizeof text, "%.7s|%.19s|%.3s|%.13s|%a|%a", r.callsign.data(),
                  r.city.data(), r.state.data(), r.country.data(), r.latitude, r.longitude);
    return text;
}

// The home station before each form: what a field shows when the form never stored it.
const locations kEarlier = record("OLD1", "Oldtown", "ON", "Canada", 1.5, 2.5);

// quit prints its message on standard output, while a death test looks at standard error.
void send_stdout_to_stderr() {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

class HomeStation : public ::testing::Test {
  protected:
    void SetUp() override { qth = kEarlier; }

    // Draws the menu, then runs checkqth on the keys. True when it returned by itself, false
    // when it was still waiting for a key after the last one.
    bool run(std::string_view keys, std::int16_t force = 1) {
        display_ = &testing_support::use_keys(keys);
        mk_window();
        try {
            checkqth(force);
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    }

    void seed_worldmap() const {
        fs::copy_file(fs::path(TALVOREN_SOURCE_DIR) / "data" / "worldmap.dat",
                      dir_.path() / "worldmap.dat");
    }

    testing_support::ScriptedDisplay* display_ = nullptr;
    TempDir dir_;
};

// ---- values the form accepts ----

struct Accepted {
    const char* name;
    const char* keys;  // every field, up to the confirmation
    locations stored;
    const char* state_prompt;  // row 10; "" when the state is not asked
};

const Accepted kAccepted[] = {
    {"callsign_upper_cased", "ab1cd<ENTER>Seattle<ENTER><ENTER>wa<ENTER>47.6N<ENTER>122.33<ENTER>",
     record("AB1CD", "Seattle", "WA", "USA", 47.6, 122.33), "State: "},
    {"city_of_eighteen", "gw4abc<ENTER>Llanfairpwllgwyngy<ENTER>Wales<ENTER>53.2<ENTER>4.2<ENTER>",
     record("GW4ABC", "Llanfairpwllgwyngy", "", "Wales", 53.2, 4.2), ""},
    {"canada_asks_province",
     "ve3xyz<ENTER>Toronto<ENTER>canada<ENTER>on<ENTER>43.7<ENTER>79.4<ENTER>",
     record("VE3XYZ", "Toronto", "ON", "canada", 43.7, 79.4), "Province: "},
    {"usa_in_lower_case_asks_state",
     "n0abc<ENTER>Denver<ENTER>usa<ENTER>Co<ENTER>39.7<ENTER>105<ENTER>",
     record("N0ABC", "Denver", "CO", "usa", 39.7, 105), "State: "},
    {"mexico_skips_and_empties_state",
     "xe1a<ENTER>Mexico City<ENTER>Mexico<ENTER>19.4<ENTER>99.1<ENTER>",
     record("XE1A", "Mexico City", "", "Mexico", 19.4, 99.1), ""},
    {"empty_country", "zz9zz<ENTER>Nowhere<ENTER><BS><ENTER>-12.5<ENTER>-45<ENTER>",
     record("ZZ9ZZ", "Nowhere", "", "", -12.5, -45), ""},
    {"zero_typed_as_0", "g0abc<ENTER>Accra<ENTER>Ghana<ENTER>0<ENTER>0<ENTER>",
     record("G0ABC", "Accra", "", "Ghana", 0, 0), ""},
    {"north_and_west_limits", "a1<ENTER>Pole<ENTER>Arctic<ENTER>90<ENTER>180<ENTER>",
     record("A1", "Pole", "", "Arctic", 90, 180), ""},
    {"south_and_east_limits", "a2<ENTER>Pole<ENTER>Antarctica<ENTER>-90<ENTER>-180<ENTER>",
     record("A2", "Pole", "", "Antarctica", -90, -180), ""},
    {"exponent_and_trailing_text", "a3<ENTER>Here<ENTER>Chad<ENTER>1.5e1<ENTER>-20deg<ENTER>",
     record("A3", "Here", "", "Chad", 15, -20), ""},
};

class FormAccepts : public HomeStation, public ::testing::WithParamInterface<Accepted> {};

TEST_P(FormAccepts, StoresTheFieldsAndAsksForConfirmation) {
    const Accepted& c = GetParam();
    EXPECT_FALSE(run(c.keys)) << "the form ended before its confirmation";

    EXPECT_STREQ(qth.callsign.data(), c.stored.callsign.data());
    EXPECT_STREQ(qth.city.data(), c.stored.city.data());
    EXPECT_STREQ(qth.state.data(), c.stored.state.data());
    EXPECT_STREQ(qth.country.data(), c.stored.country.data());
    // Copies: the doubles of the packed record must not be bound to references.
    EXPECT_DOUBLE_EQ(double{qth.latitude}, double{c.stored.latitude});
    EXPECT_DOUBLE_EQ(double{qth.longitude}, double{c.stored.longitude});

    if (*c.state_prompt == '\0') {
        EXPECT_EQ(window_text(1, 10), "");
    } else {
        expect_text(18, 10, c.state_prompt, kBlueText);
    }
    EXPECT_EQ(window_text(1, kHintRow), std::string(19, ' ') + "Is this correct?  (Y,N)");
    expect_text(20, kHintRow, "Is this correct?  (Y,N)", kBlackText);
    expect_cursor(40, kHintRow);
    EXPECT_FALSE(fs::exists("HOMEQTH.DAT"));
}

INSTANTIATE_TEST_SUITE_P(Values, FormAccepts, ::testing::ValuesIn(kAccepted),
                         [](const auto& info) { return std::string(info.param.name); });

// Hexadecimal is no number; a number with text after it is the number alone, unless a South
// or East turns it (11.58E is West negative); a Maidenhead locator in the latitude field gives
// the square's centre for both coordinates (reference values: Hamlib 4.5 rotctl, command l)
// and the longitude question is skipped.
const Accepted kCoordinateForms[] = {
    {"hex_asked_again",
     "dl1abc<ENTER>Munich<ENTER>Germany<ENTER>0x1A<ENTER>48.1<ENTER>11.58E<ENTER>",
     record("DL1ABC", "Munich", "", "Germany", 48.1, -11.58), ""},
    {"degrees_then_minutes_is_degrees",
     "dl1abc<ENTER>Munich<ENTER>Germany<ENTER>47 36<ENTER>-11.58<ENTER>",
     record("DL1ABC", "Munich", "", "Germany", 47, -11.58), ""},
    {"locator_four", "ab1cd<ENTER>Seattle<ENTER><ENTER>wa<ENTER>CN87<ENTER>",
     record("AB1CD", "Seattle", "WA", "USA", 47.5, 123.0), "State: "},
    {"locator_six_any_case", "dl1abc<ENTER>Berlin<ENTER>Germany<ENTER>jo62QM<ENTER>",
     record("DL1ABC", "Berlin", "", "Germany", 52.520833333333336, -13.375), ""},
    {"locator_eight", "ab1cd<ENTER>Seattle<ENTER><ENTER>wa<ENTER>CN87ts52<ENTER>",
     record("AB1CD", "Seattle", "WA", "USA", 47.760416666666664, 122.37083333333334), "State: "},
    {"locator_first_square", "a1<ENTER>Pole<ENTER>Antarctica<ENTER>AA00<ENTER>",
     record("A1", "Pole", "", "Antarctica", -89.5, 179.0), ""},
    {"locator_last_square", "a1<ENTER>Pole<ENTER>Arctic<ENTER>rr99<ENTER>",
     record("A1", "Pole", "", "Arctic", 89.5, -179.0), ""},
};

INSTANTIATE_TEST_SUITE_P(CoordinateForms, FormAccepts, ::testing::ValuesIn(kCoordinateForms),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- values the form asks again for ----

enum class Field { callsign, city, country, state, latitude, longitude };

struct Asked {
    const char* name;
    const char* keys;  // ends while the field is asked (again)
    Field field;
    int hint_attr;
};

constexpr const char* kToLatitude = "ab1cd<ENTER>Paris<ENTER>France<ENTER>";
constexpr const char* kToLongitude = "ab1cd<ENTER>Paris<ENTER>France<ENTER>48.9<ENTER>";

std::string to_latitude(const char* typed) {
    return std::string(kToLatitude) + typed + "<ENTER>";
}
std::string to_longitude(const char* typed) {
    return std::string(kToLongitude) + typed + "<ENTER>";
}

const struct {
    Field field;
    int row;
    const char* prompt;
    const char* hint;
    const char* shown;  // what the field holds when it is asked
} kFields[] = {
    {Field::callsign, 7, "Callsign: ", "Callsign cannot exceed 6 characters.", ""},
    {Field::city, 8, "City: ", "City cannot exceed 18 characters.", ""},
    {Field::country, 9, "Country: ", "Country cannot exceed 12 characters.", "USA"},
    {Field::state, 10, "State: ", "Two letter State or Province Abbreviation.", ""},
    {Field::latitude, 11, "Latitude: ", "+90 <> -90 Degrees (+) North, (-) South", ""},
    {Field::longitude, 12, "Longitude: ", "+180 <> -180 Degrees (+) West, (-) East", ""},
};

const Asked kAsked[] = {
    {"first_hint_red", "", Field::callsign, kRedText},
    {"callsign_of_seven", "abcdefg<ENTER>", Field::callsign, kBlinkingRedText},
    {"empty_callsign_brown", "<ENTER>", Field::callsign, kBrownText},
    {"red_again_after_accepted", "abcdefg<ENTER>ab1cd<ENTER>", Field::city, kRedText},
    {"empty_city", "ab1cd<ENTER><ENTER>", Field::city, kBlinkingRedText},
    {"country_of_thirteen", "ab1cd<ENTER>Paris<ENTER>United Kingdo<ENTER>", Field::country,
     kBlinkingRedText},
    {"state_of_one", "ab1cd<ENTER>Salem<ENTER><ENTER>o<ENTER>", Field::state, kBlinkingRedText},
    {"state_of_three", "ab1cd<ENTER>Salem<ENTER><ENTER>ore<ENTER>", Field::state, kBlinkingRedText},
    {"empty_state", "ab1cd<ENTER>Salem<ENTER><ENTER><ENTER>", Field::state, kBlinkingRedText},
    {"latitude_0.0", nullptr, Field::latitude, kBlinkingRedText},
    {"latitude_00", nullptr, Field::latitude, kBlinkingRedText},
    {"latitude_-0", nullptr, Field::latitude, kBlinkingRedText},
    {"latitude_abc", nullptr, Field::latitude, kBlinkingRedText},
    {"latitude_90.01", nullptr, Field::latitude, kBlinkingRedText},
    {"latitude_-90.5", nullptr, Field::latitude, kBlinkingRedText},
    {"latitude_ 0", nullptr, Field::latitude, kBlinkingRedText},
    {"latitude_nan", nullptr, Field::latitude, kBlinkingRedText},
    {"latitude_", nullptr, Field::latitude, kBlinkingRedText},
    {"longitude_180.01", nullptr, Field::longitude, kBlinkingRedText},
    {"longitude_-180.5", nullptr, Field::longitude, kBlinkingRedText},
    {"longitude_inf", nullptr, Field::longitude, kBlinkingRedText},
    {"longitude_E", nullptr, Field::longitude, kBlinkingRedText},
};

class FormAsksAgain : public HomeStation, public ::testing::WithParamInterface<Asked> {};

TEST_P(FormAsksAgain, ShowsTheHintAndAnEmptyFieldAndStoresNothing) {
    const Asked& c = GetParam();
    std::string keys;
    if (c.keys != nullptr) {
        keys = c.keys;
    } else {  // the typed text follows the underscore of the name
        const char* typed = std::strchr(c.name, '_') + 1;
        keys = c.field == Field::latitude ? to_latitude(typed) : to_longitude(typed);
    }
    EXPECT_FALSE(run(keys)) << "the form went past the field";

    for (const auto& f : kFields) {
        if (f.field != c.field) {
            continue;
        }
        const int column = 18 + static_cast<int>(std::strlen(f.prompt));
        const int hint_column = 31 - static_cast<int>(std::strlen(f.hint)) / 2;
        expect_text(hint_column, kHintRow, f.hint, c.hint_attr);
        EXPECT_EQ(window_text(1, kHintRow), std::string(hint_column - 1, ' ') + f.hint);
        expect_text(18, f.row, f.prompt, kBlueText);
        EXPECT_EQ(window_text(column, f.row), f.shown);
        expect_cursor(column + static_cast<int>(std::strlen(f.shown)), f.row);
    }
    // What was typed into the field did not reach the home station.
    switch (c.field) {
        case Field::callsign:
            EXPECT_STREQ(qth.callsign.data(), kEarlier.callsign.data());
            break;
        case Field::city:
            EXPECT_STREQ(qth.city.data(), kEarlier.city.data());
            break;
        case Field::country:
            EXPECT_STREQ(qth.country.data(), kEarlier.country.data());
            break;
        case Field::state:
            EXPECT_STREQ(qth.state.data(), "");  // emptied before the question
            break;
        case Field::latitude:
            EXPECT_EQ(double{qth.latitude}, double{kEarlier.latitude});
            break;
        case Field::longitude:
            EXPECT_EQ(double{qth.longitude}, double{kEarlier.longitude});
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, FormAsksAgain, ::testing::ValuesIn(kAsked), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name + "_" + std::to_string(info.index);
});

const Asked kNotCoordinates[] = {
    {"latitude_0x1A", nullptr, Field::latitude, kBlinkingRedText},
    {"latitude_0x5A", nullptr, Field::latitude, kBlinkingRedText},
    {"latitude_infinity", nullptr, Field::latitude, kBlinkingRedText},
    {"latitude_SN87", nullptr, Field::latitude, kBlinkingRedText},
    {"latitude_CN87yx", nullptr, Field::latitude, kBlinkingRedText},
    {"latitude_CN8", nullptr, Field::latitude, kBlinkingRedText},
    {"latitude_CN87t", nullptr, Field::latitude, kBlinkingRedText},
    {"latitude_CN87ts5", nullptr, Field::latitude, kBlinkingRedText},
    {"latitude_CN87 ", nullptr, Field::latitude, kBlinkingRedText},
    {"longitude_0x10", nullptr, Field::longitude, kBlinkingRedText},
    {"longitude_CN87", nullptr, Field::longitude, kBlinkingRedText},
};

INSTANTIATE_TEST_SUITE_P(NotCoordinates, FormAsksAgain, ::testing::ValuesIn(kNotCoordinates),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name + "_" + std::to_string(info.index);
                         });

// ---- hemisphere letters ----

class FormHemisphere : public HomeStation,
                       public ::testing::WithParamInterface<testing_support::HemisphereText> {};

TEST_P(FormHemisphere, TurnsOnlyForSouthOrEastAndThenShowsTheNumber) {
    const testing_support::HemisphereText& c = GetParam();
    const std::string keys =
        c.latitude ? to_latitude(c.typed) + "2.35<ENTER>" : to_longitude(c.typed);
    EXPECT_FALSE(run(keys)) << "the form ended before its confirmation";
    EXPECT_DOUBLE_EQ(double{c.latitude ? qth.latitude : qth.longitude}, c.degrees);
    EXPECT_DOUBLE_EQ(double{c.latitude ? qth.longitude : qth.latitude}, c.latitude ? 2.35 : 48.9);
    const int row = c.latitude ? 11 : 12;
    const int column = c.latitude ? 28 : 29;
    EXPECT_EQ(window_text(column, row), c.shown);
    expect_text(column, row, c.shown, kBrownText);
    expect_text(20, kHintRow, "Is this correct?  (Y,N)", kBlackText);
    expect_cursor(40, kHintRow);
}

INSTANTIATE_TEST_SUITE_P(Texts, FormHemisphere,
                         ::testing::ValuesIn(testing_support::kHemisphereTexts),
                         [](const auto& info) {
                             std::string name;
                             for (const char* c = info.param.typed; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name + "_" + std::to_string(info.index);
                         });

// Munich, 48.14 N 11.58 E, typed with its letters, and the Tokyo record JA at 35.6895 N
// 139.69171 E, which the map takes in whole minutes (35 41 N, 139 42 E). Reference: PROJ's
// geod on the program's sphere of 69.048 miles to the degree, geod +a=6366820.72 +es=0 -I
// +units=km: 39.958 degrees, 9364.30 km = 5818.70 mi (shown 40, 5819); read as West, the
// map gave 23 degrees, 6376 mi.
TEST_F(HomeStation, MunichTypedEastGivesTokyosBearing) {
    EXPECT_FALSE(run("dl1abc<ENTER>Munich<ENTER>Germany<ENTER>48.14N<ENTER>11.58E<ENTER>"));
    EXPECT_EQ(double{qth.latitude}, 48.14);
    EXPECT_EQ(double{qth.longitude}, -11.58);
    getpixel_location(degrees_to_minutes(35.6895), east_minutes(-139.69171), 0);
    EXPECT_NEAR(bearing, 39.958, 0.01);
    EXPECT_NEAR(distance, 5818.70, 0.1);
}

TEST_F(HomeStation, ALocatorShowsBothValuesAndGoesStraightToTheQuestion) {
    EXPECT_FALSE(run("ab1cd<ENTER>Seattle<ENTER><ENTER>wa<ENTER>cn87<ENTER>"));
    expect_text(18, 11, "Latitude: ", kBlueText);
    expect_text(28, 11, "47.5", kBrownText);
    EXPECT_EQ(window_text(1, 11), std::string(17, ' ') + "Latitude: 47.5");
    expect_text(18, 12, "Longitude: ", kBlueText);
    expect_text(29, 12, "123.0", kBrownText);
    EXPECT_EQ(window_text(1, 12), std::string(17, ' ') + "Longitude: 123.0");
    expect_text(20, kHintRow, "Is this correct?  (Y,N)", kBlackText);
    expect_cursor(40, kHintRow);
}

TEST_F(HomeStation, ALocatorStoresTheSquaresCentreInTheFile) {
    seed_worldmap();
    EXPECT_TRUE(run("ab1cd<ENTER>Seattle<ENTER><ENTER>wa<ENTER>CN87<ENTER>Y"));
    const std::string bytes = read_file("HOMEQTH.DAT");
    ASSERT_EQ(bytes.size(), sizeof(locations));
    locations stored{};
    std::memcpy(&stored, bytes.data(), sizeof stored);
    EXPECT_EQ(double{stored.latitude}, 47.5);
    EXPECT_EQ(double{stored.longitude}, 123.0);
}

// ---- the form's screen ----

TEST_F(HomeStation, FormDrawsItsBoxAndHeadingOverWhateverWasShown) {
    testing_support::use_keys("");
    mk_window();
    platform::window(1, 1, 80, 25);
    platform::textbackground(2);
    platform::clrscr();
    EXPECT_THROW(checkqth(1), std::runtime_error);

    EXPECT_EQ(text_screen().at(72, 8).attr >> 4, 0) << "shadow right of the window";
    EXPECT_EQ(text_screen().at(10, 21).attr >> 4, 0) << "shadow below the window";
    EXPECT_EQ(text_screen().at(9, 21).attr >> 4, 2) << "left of the shadow stays";
    EXPECT_EQ(text_screen().at(9, 7).attr >> 4, 7);
    EXPECT_EQ(text_screen().at(71, 20).attr >> 4, 7);

    expect_text(26, 2, "Welcome To", kBlackText);
    expect_text(28, 3, "Q3VEX", kMagentaText);
    expect_text(33, 3, "'s", kBlackText);
    expect_text(18, 4, "Talvoren Bearing Program.", kBlackText);
    expect_text(18, 6, "Please enter your QTH data.", kBlackText);
    expect_text(18, 7, "Callsign: ", kBlueText);
    EXPECT_EQ(window_text(1, 2), std::string(25, ' ') + "Welcome To");
    EXPECT_EQ(window_text(1, 5), "");
}

// ---- leaving the form with Escape ----

struct Escaped {
    const char* name;
    const char* keys;
    locations left;  // qth afterwards
};

const Escaped kEscaped[] = {
    {"at_callsign", "ab<ESC>", kEarlier},
    {"at_city", "ab1cd<ENTER><ESC>", record("AB1CD", "Oldtown", "ON", "Canada", 1.5, 2.5)},
    {"at_country", "ab1cd<ENTER>Paris<ENTER>Fr<ESC>",
     record("AB1CD", "Paris", "ON", "Canada", 1.5, 2.5)},
    {"at_state", "ab1cd<ENTER>Salem<ENTER><ENTER><ESC>",
     record("AB1CD", "Salem", "", "USA", 1.5, 2.5)},
    {"at_latitude_after_a_rejected_one", "ab1cd<ENTER>Paris<ENTER>France<ENTER>abc<ENTER><ESC>",
     record("AB1CD", "Paris", "", "France", 1.5, 2.5)},
    {"at_longitude", "ab1cd<ENTER>Paris<ENTER>France<ENTER>48.9<ENTER><ESC>",
     record("AB1CD", "Paris", "", "France", 48.9, 2.5)},
};

class FormEscape : public HomeStation, public ::testing::WithParamInterface<Escaped> {};

TEST_P(FormEscape, LeavesAtOnceKeepingTheAcceptedFieldsAndWritingNothing) {
    const Escaped& c = GetParam();
    ASSERT_TRUE(run(c.keys));
    EXPECT_EQ(display_->remaining(), 0u);
    EXPECT_EQ(described(qth), described(c.left));
    EXPECT_FALSE(fs::exists("HOMEQTH.DAT"));
    EXPECT_FALSE(fs::exists("HOMEQTH.DAT.tmp"));
    EXPECT_FALSE(fs::exists("map.grf"));
}

INSTANTIATE_TEST_SUITE_P(Fields, FormEscape, ::testing::ValuesIn(kEscaped),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeStation, EscapeKeepsTheStoredStationAndItsMap) {
    const locations stored = record("W7ABC", "Seattle", "WA", "USA", 47.6, 122.33);
    write_file("HOMEQTH.DAT", bytes_of(stored));
    write_file("map.grf", "old map");
    ASSERT_TRUE(run("k9xx<ENTER>Chicago<ENTER><ESC>"));
    EXPECT_EQ(read_file("HOMEQTH.DAT"), bytes_of(stored));
    EXPECT_EQ(read_file("map.grf"), "old map");
}

// ---- the confirmation ----

constexpr const char* kSeattle =
    "w7abc<ENTER>Seattle<ENTER><ENTER>wa<ENTER>47.6<ENTER>122.33<ENTER>";

TEST_F(HomeStation, NoAsksEveryFieldAgainFromAnEmptyForm) {
    EXPECT_FALSE(run(std::string(kSeattle) + "n"));
    for (int row = 8; row <= 12; ++row) {
        EXPECT_EQ(window_text(1, row), "") << "row " << row;
    }
    expect_text(18, 7, "Callsign: ", kBlueText);
    EXPECT_EQ(window_text(28, 7), "");
    expect_text(13, kHintRow, "Callsign cannot exceed 6 characters.", kRedText);
    expect_text(18, 6, "Please enter your QTH data.", kBlackText);
}

TEST_F(HomeStation, NoThenASecondRoundStoresTheSecondStation) {
    // The second country is Enter alone: the field starts with USA again, not with Mexico.
    EXPECT_FALSE(run(std::string("xe1a<ENTER>Puebla<ENTER>Mexico<ENTER>19<ENTER>98<ENTER>N") +
                     "k1abc<ENTER>Boston<ENTER><ENTER>ma<ENTER>42.36<ENTER>71.06<ENTER>"));
    EXPECT_EQ(described(qth), described(record("K1ABC", "Boston", "MA", "USA", 42.36, 71.06)));
    expect_text(18, 10, "State: ", kBlueText);
    expect_cursor(40, kHintRow);
}

TEST_F(HomeStation, ConfirmationIgnoresEscapeAndOtherKeys) {
    seed_worldmap();
    ASSERT_TRUE(run(std::string(kSeattle) + "<ESC>x<F1><UP>1<ENTER>Y"));
    EXPECT_EQ(display_->remaining(), 0u);
    EXPECT_TRUE(fs::exists("HOMEQTH.DAT"));
}

TEST_F(HomeStation, ConfirmationDoesNotTakeAScanCodeForALetter) {
    // An extended key whose scan code happens to be the code of N must not restart the form.
    seed_worldmap();
    testing_support::use_keys("");
    std::vector<platform::Key> keys = platform::parse_key_script(kSeattle);
    keys.push_back(platform::Key::extended('N'));
    keys.push_back(platform::Key::plain('y'));
    platform::use_display(std::make_unique<testing_support::ScriptedDisplay>(keys));
    mk_window();
    checkqth(1);
    EXPECT_EQ(read_file("HOMEQTH.DAT"), bytes_of(qth));
}

// ---- the stored station ----

TEST_F(HomeStation, YesStoresTheRecordRendersTheMapAndRestoresTheMenu) {
    seed_worldmap();
    ASSERT_TRUE(run(std::string(kSeattle) + "y"));

    EXPECT_EQ(described(qth), described(record("W7ABC", "Seattle", "WA", "USA", 47.6, 122.33)));
    EXPECT_EQ(read_file("HOMEQTH.DAT"), bytes_of(qth));
    EXPECT_FALSE(fs::exists("HOMEQTH.DAT.tmp"));
    EXPECT_TRUE(fs::exists("map.grf"));
    EXPECT_GT(fs::file_size("map.grf"), 0u);
    EXPECT_FALSE(platform::graphics_active());

    std::array<std::uint8_t, kScreenSlotBytes> shown{};
    platform::gettext(1, 1, 80, 25, shown.data());
    EXPECT_TRUE(std::equal(shown.begin(), shown.begin() + 4000, screensaver[1].begin()))
        << "the main menu is not on the screen";
}

TEST_F(HomeStation, YesReplacesAnEarlierStation) {
    seed_worldmap();
    write_file("HOMEQTH.DAT", bytes_of(kEarlier));
    ASSERT_TRUE(run(std::string(kSeattle) + "y"));
    EXPECT_EQ(read_file("HOMEQTH.DAT"), bytes_of(qth));
    EXPECT_NE(read_file("HOMEQTH.DAT"), bytes_of(kEarlier));
}

TEST_F(HomeStation, WithoutAFileTheFormRunsAtStartUp) {
    EXPECT_FALSE(run("", 0));
    expect_text(18, 6, "Please enter your QTH data.", kBlackText);
}

TEST_F(HomeStation, StoredRecordIsReadBackByteForByte) {
    // Doubles of every kind, and bytes after the texts' terminators that mean nothing.
    const std::uint64_t doubles[][2] = {
        {0x7FF8'0000'0000'0001, 0xFFF0'0000'0000'0000},  // a NaN with payload, -infinity
        {0x8000'0000'0000'0000, 0x0000'0000'0000'0001},  // -0 and the smallest subnormal
        {0xFFFF'FFFF'FFFF'FFFF, 0x4047'CCCC'CCCC'CCCD},
    };
    for (const auto& pair : doubles) {
        locations stored = record("W7ABC", "Seattle", "WA", "USA", 0, 0);
        stored.latitude = std::bit_cast<double>(pair[0]);
        stored.longitude = std::bit_cast<double>(pair[1]);
        std::memcpy(stored.city.data() + 8, "junk", 4);
        write_file("HOMEQTH.DAT", bytes_of(stored));
        qth = locations{};
        ASSERT_TRUE(run("", 0)) << "the form came up although the file exists";
        EXPECT_EQ(bytes_of(qth), bytes_of(stored));
        EXPECT_FALSE(fs::exists("map.grf")) << "the cached map is used as it is";
    }
}

TEST_F(HomeStation, OnlyForceOneShowsTheFormAlthoughTheFileExists) {
    write_file("HOMEQTH.DAT", bytes_of(kEarlier));
    for (const std::int16_t force : {0, 2, -1}) {
        EXPECT_TRUE(run("", force)) << "force " << force;
    }
    EXPECT_FALSE(run("", 1));
    expect_text(18, 7, "Callsign: ", kBlueText);
}

TEST_F(HomeStation, RecordWrittenByTheFormIsReadAtTheNextStart) {
    seed_worldmap();
    ASSERT_TRUE(run(std::string(kSeattle) + "y"));
    const std::string written = bytes_of(qth);
    qth = locations{};
    ASSERT_TRUE(run("", 0));
    EXPECT_EQ(bytes_of(qth), written);
}

TEST_F(HomeStation, FileFromElsewhereWithoutTerminatorsCannotOverrunTheTexts) {
    write_file("HOMEQTH.DAT", std::string(58, 'A'));
    ASSERT_TRUE(run("", 0));
    EXPECT_EQ(std::strlen(qth.callsign.data()), 6u);
    EXPECT_EQ(std::strlen(qth.city.data()), 18u);
    EXPECT_EQ(std::strlen(qth.state.data()), 2u);
    EXPECT_EQ(std::strlen(qth.country.data()), 12u);
}

using HomeStationDeathTest = HomeStation;

TEST_F(HomeStationDeathTest, ShortFileEndsTheProgram) {
    for (const std::size_t size : {0, 1, 57}) {
        write_file("HOMEQTH.DAT", std::string(size, 'A'));
        EXPECT_EXIT(
            {
                send_stdout_to_stderr();
                run("", 0);
            },
            ::testing::ExitedWithCode(0), ::testing::Eq("Cannot read homeqth data\n"))
            << size << " bytes";
    }
}

TEST_F(HomeStationDeathTest, FileThatCannotBeOpenedForWritingKeepsTheOldOne) {
    write_file("HOMEQTH.DAT", bytes_of(kEarlier));
    fs::permissions("HOMEQTH.DAT",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The old fixed name of the new file, planted: it is neither used nor removed.
    fs::create_directory("HOMEQTH.DAT.tmp");
    testing_support::open_folder_to_everyone();
    EXPECT_EXIT(
        {
            send_stdout_to_stderr();
            testing_support::drop_privileges();
            run(std::string(kSeattle) + "y");
        },
        ::testing::ExitedWithCode(0),
        ::testing::Eq("Cannot create new file for QTH information.\n"));
    EXPECT_EQ(read_file("HOMEQTH.DAT"), bytes_of(kEarlier));
    EXPECT_EQ(testing_support::folder_entries(),
              (std::vector<std::string>{"HOMEQTH.DAT", "HOMEQTH.DAT.tmp"}));
}

TEST_F(HomeStationDeathTest, AFolderInPlaceOfTheFileIsAFileThatCannotBeOpened) {
    // The form comes up, as for a missing file; the folder cannot take the record.
    fs::create_directory("HOMEQTH.DAT");
    write_file(fs::path("HOMEQTH.DAT") / "keep", "x");
    EXPECT_EXIT(
        {
            send_stdout_to_stderr();
            run(std::string(kSeattle) + "y", 0);
        },
        ::testing::ExitedWithCode(0),
        ::testing::Eq("Cannot create new file for QTH information.\n"));
    EXPECT_EQ(testing_support::folder_entries(), std::vector<std::string>{"HOMEQTH.DAT"});
    EXPECT_EQ(read_file(fs::path("HOMEQTH.DAT") / "keep"), "x");
}

// ---- the home-station display ----

struct Shown {
    const char* name;
    locations station;
    const char* place;
    int place_column;
    const char* latitude;
    const char* longitude;
};

const Shown kShown[] = {
    {"with_state", record("W7ABC", "Seattle", "WA", "USA", 47.6, 122.33), "Seattle, WA, USA", 23,
     "47.60", "122.33"},
    {"without_state", record("G4XYZ", "London", "", "England", 51.5, -0.12), "London, England", 22,
     "51.50", "-0.12"},
    {"narrow_numbers", record("VK2A", "Sydney", "", "Australia", -33.87, -151.2),
     "Sydney, Australia", 21, "-33.87", "-151.20"},
    {"padded_to_five", record("5N0A", "Lagos", "", "Nigeria", 6.5, -3.4), "Lagos, Nigeria", 23,
     " 6.50", "-3.40"},
};

class HomeDisplay : public HomeStation, public ::testing::WithParamInterface<Shown> {};

TEST_P(HomeDisplay, ShowsTheStationAndAsksWhetherToChangeIt) {
    const Shown& c = GetParam();
    qth = c.station;
    testing_support::use_keys("n");
    mk_window();
    show_home_station();

    EXPECT_EQ(window_text(1, 2), "");
    expect_text(27, 3, "HOME QTH", kBlackText);
    expect_text(29, 4, "for", kBlackText);
    const int call_column = (62 - static_cast<int>(std::strlen(c.station.callsign.data()))) / 2;
    expect_text(call_column, 5, c.station.callsign.data(), kMagentaText);
    EXPECT_EQ(window_text(1, 5), std::string(call_column - 1, ' ') + c.station.callsign.data());
    expect_text(c.place_column, 7, c.place, kBlackText);
    EXPECT_EQ(window_text(1, 7), std::string(c.place_column - 1, ' ') + c.place);
    EXPECT_EQ(window_text(23, 9), std::string("Latitude:  ") + c.latitude);
    EXPECT_EQ(window_text(23, 10), std::string("Longitude: ") + c.longitude);
    EXPECT_EQ(window_text(1, 14), "") << "the menu's legend is cleared";
    expect_text(23, 9, "Latitude:  ", kBlackText);
    expect_text(13, 12, "Do You Wish To Change This Information?", kBrownText);
    expect_text(27, 13, "<Y / N>", kBlackText);
    expect_cursor(30, 13);
    EXPECT_EQ(bytes_of(qth), bytes_of(c.station)) << "N changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Stations, HomeDisplay, ::testing::ValuesIn(kShown),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeStation, DisplayWaitsForYesNoOrEscape) {
    for (const char* keys : {"x<F1><ENTER>N", "<UP>n", "q<ESC>"}) {
        auto& display = testing_support::use_keys(keys);
        mk_window();
        show_home_station();
        EXPECT_EQ(display.remaining(), 0u) << keys;
        EXPECT_FALSE(fs::exists("HOMEQTH.DAT")) << keys;
    }
}

TEST_F(HomeStation, DisplayYesRunsTheFormAndStoresTheNewStation) {
    seed_worldmap();
    for (const char* answer : {"Y", "y"}) {
        write_file("HOMEQTH.DAT", bytes_of(kEarlier));
        auto& display = testing_support::use_keys(std::string("x") + answer + kSeattle + "y");
        mk_window();
        qth = kEarlier;
        show_home_station();
        EXPECT_EQ(display.remaining(), 0u) << answer;
        EXPECT_EQ(described(qth), described(record("W7ABC", "Seattle", "WA", "USA", 47.6, 122.33)))
            << answer;
        EXPECT_EQ(read_file("HOMEQTH.DAT"), bytes_of(qth)) << answer;
    }
}

}  // namespace
