// The editor's entry form: what it stores in the spare slot, what it shows, and when it
// says yes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "db/get_record.h"
#include "platform/console.h"
#include "platform/screen.h"
#include "support/hemisphere_texts.h"
#include "support/scripted_display.h"
#include "ui/state.h"

namespace {

constexpr std::uint8_t kBlackOnGrey = 0x70;
constexpr std::uint8_t kBlueOnGrey = 0x71;
constexpr std::uint8_t kRedOnGrey = 0x74;
constexpr std::uint8_t kBrownOnGrey = 0x76;
constexpr std::uint8_t kBlinkingRedOnGrey = 0x74 | 0x80;
constexpr double kUntouched = 999.0;

// The record is packed: its doubles are read by value, never through a reference.
double value(double v) {
    return v;
}

// Opens the form as the editor does: list window cleared in light grey, the caller's colour
// set (red when adding), keys from a script.
void start(const std::string& keys, int caller_color = 4) {
    testing_support::use_keys(keys);
    platform::window(9, 8, 71, 19);
    platform::textbackground(7);
    platform::clrscr();
    platform::textcolor(caller_color);
    locations& entry = destination[kSpareSlot];
    std::memset(&entry, 'j', sizeof entry);
    entry.callsign.back() = entry.city.back() = entry.state.back() = entry.country.back() = '\0';
    entry.latitude = kUntouched;
    entry.longitude = kUntouched;
}

// Runs the form until its keys run out, leaving the screen as it stood at that wait.
void run_until_keys_run_out(const std::string& keys, int caller_color = 4) {
    start(keys, caller_color);
    EXPECT_THROW(get_record(), std::runtime_error) << keys;
}

// Text of the window row from a window column on.
std::string shown(int column, int row, int length) {
    std::string text;
    for (int k = 0; k < length; ++k) {
        text += static_cast<char>(platform::text_screen().at(column + 8 + k, row + 7).ch);
    }
    return text;
}

std::uint8_t attr_at(int column, int row) {
    return platform::text_screen().at(column + 8, row + 7).attr;
}

struct Stored {
    const char* callsign;
    const char* city;
    const char* state;
    const char* country;
    double latitude;
    double longitude;
};

struct FormCase {
    const char* keys;
    bool confirmed;
    Stored stored;
};

constexpr const char* kW1aw = "W1AW<ENTER>Newington<ENTER><ENTER>ct<ENTER>";

class GetRecord : public ::testing::TestWithParam<FormCase> {};

TEST_P(GetRecord, StoresTheAcceptedValuesInTheSpareSlot) {
    const FormCase& c = GetParam();
    start(c.keys);
    const std::string slot0(reinterpret_cast<const char*>(&destination[0]), sizeof(locations));
    const char result = get_record();
    EXPECT_EQ(result == 'Y', c.confirmed);
    const locations& entry = destination[kSpareSlot];
    EXPECT_STREQ(entry.callsign.data(), c.stored.callsign);
    EXPECT_STREQ(entry.city.data(), c.stored.city);
    EXPECT_STREQ(entry.state.data(), c.stored.state);
    EXPECT_STREQ(entry.country.data(), c.stored.country);
    EXPECT_DOUBLE_EQ(value(entry.latitude), c.stored.latitude);
    EXPECT_DOUBLE_EQ(value(entry.longitude), c.stored.longitude);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&destination[0]), sizeof(locations)),
              slot0);
}

std::string with_w1aw(const char* rest) {
    return std::string(kW1aw) + rest;
}

const std::string kLatitude90 = with_w1aw("90<ENTER>72.73<ENTER>Y");
const std::string kLatitudeMinus90 = with_w1aw("-90<ENTER>-180<ENTER>y");
const std::string kLatitudeTooFar = with_w1aw("90.5<ENTER>-90.01<ENTER>45<ENTER>180<ENTER>Y");
const std::string kLongitudeTooFar = with_w1aw("1<ENTER>180.5<ENTER>-181<ENTER>-179.5<ENTER>Y");
const std::string kZero = with_w1aw("0<ENTER>0<ENTER>Y");
const std::string kNotZero =
    with_w1aw("0.0<ENTER>00<ENTER>-0<ENTER>abc<ENTER><ENTER>.<ENTER>12<ENTER>x1<ENTER>0<ENTER>Y");
const std::string kNotNumbers =
    with_w1aw("nan<ENTER>inf<ENTER>1e999<ENTER>0x10<ENTER>5<ENTER>6<ENTER>Y");
const std::string kTrailing = with_w1aw("47.6N<ENTER> -122.3 W<ENTER>Y");
const std::string kExponent = with_w1aw("+4.5e1<ENTER>1e<ENTER>Y");
const std::string kLongitudeEscape = with_w1aw("41.71<ENTER><ESC>Y");
const std::string kLongitudeEscapeThenAgain =
    with_w1aw("41.71<ENTER><ESC>N") + "k2abc<ENTER>Albany<ENTER><ENTER>NY<ENTER>42.65<ENTER>73.75" +
    "<ENTER>Y";
const std::string kOtherKeysAtTheQuestion = with_w1aw("41.71<ENTER>72.73<ENTER>x<F1><ENTER>Y");

INSTANTIATE_TEST_SUITE_P(
    Fields, GetRecord,
    ::testing::Values(
        FormCase{"w1aw<ENTER>Newington<ENTER><ENTER>ct<ENTER>41.71<ENTER>72.73<ENTER>Y",
                 true,
                 {"W1AW", "Newington", "CT", "USA", 41.71, 72.73}},
        // The callsign: asked again when empty or longer than 6.
        FormCase{"<ENTER>ABCDEFG<ENTER>dl1abc<ENTER><ENTER><BS><ENTER>52.5<ENTER>-13.4<ENTER>Y",
                 true,
                 {"DL1ABC", "", "", "", 52.5, -13.4}},
        // Country: mixed-case USA becomes USA; Canada asks for the province, stored as typed.
        FormCase{"K7ABC<ENTER>Seattle<ENTER>uSa<ENTER>wa<ENTER>47.6<ENTER>122.3<ENTER>Y",
                 true,
                 {"K7ABC", "Seattle", "WA", "USA", 47.6, 122.3}},
        FormCase{"VE3XYZ<ENTER>Toronto<ENTER>canada<ENTER>on<ENTER>43.7<ENTER>79.4<ENTER>Y",
                 true,
                 {"VE3XYZ", "Toronto", "ON", "canada", 43.7, 79.4}},
        // Any other country: no state.
        FormCase{"G3ABC<ENTER>London<ENTER>England<ENTER>51.5<ENTER>0.1<ENTER>Y",
                 true,
                 {"G3ABC", "London", "", "England", 51.5, 0.1}},
        // A state of 1, 3 or no characters is asked again.
        FormCase{"W1AW<ENTER><ENTER><ENTER>c<ENTER>ctx<ENTER><ENTER>Ct<ENTER>1<ENTER>2<ENTER>Y",
                 true,
                 {"W1AW", "", "CT", "USA", 1, 2}},
        // A country longer than 12 characters is asked again.
        FormCase{"W1AW<ENTER><ENTER>Luxembourgish<ENTER>Luxembourg<ENTER>49.6<ENTER>-6.1<ENTER>Y",
                 true,
                 {"W1AW", "", "", "Luxembourg", 49.6, -6.1}},
        // Coordinates: closed ranges, 0 only as "0", leading number only.
        FormCase{kLatitude90.c_str(), true, {"W1AW", "Newington", "CT", "USA", 90, 72.73}},
        FormCase{kLatitudeMinus90.c_str(), true, {"W1AW", "Newington", "CT", "USA", -90, -180}},
        FormCase{kLatitudeTooFar.c_str(), true, {"W1AW", "Newington", "CT", "USA", 45, 180}},
        FormCase{kLongitudeTooFar.c_str(), true, {"W1AW", "Newington", "CT", "USA", 1, -179.5}},
        FormCase{kZero.c_str(), true, {"W1AW", "Newington", "CT", "USA", 0, 0}},
        FormCase{kNotZero.c_str(), true, {"W1AW", "Newington", "CT", "USA", 12, 0}},
        FormCase{kNotNumbers.c_str(), true, {"W1AW", "Newington", "CT", "USA", 5, 6}},
        FormCase{kTrailing.c_str(), true, {"W1AW", "Newington", "CT", "USA", 47.6, -122.3}},
        FormCase{kExponent.c_str(), true, {"W1AW", "Newington", "CT", "USA", 45, 1}},
        FormCase{kOtherKeysAtTheQuestion.c_str(),
                 true,
                 {"W1AW", "Newington", "CT", "USA", 41.71, 72.73}},
        // N starts over; the answer then counts for the new values.
        FormCase{"W1AW<ENTER>A<ENTER>B<ENTER>1<ENTER>2<ENTER>nK1XX<ENTER>C<ENTER>D<ENTER>3<ENTER>"
                 "4<ENTER>Y",
                 true,
                 {"K1XX", "C", "", "D", 3, 4}},
        // ESC: nothing to store; what was accepted stays in the slot.
        FormCase{"<ESC>",
                 false,
                 {"jjjjjj", "jjjjjjjjjjjjjjjjjj", "jj", "jjjjjjjjjjjj", kUntouched, kUntouched}},
        FormCase{"W1AW<ENTER><ESC>",
                 false,
                 {"W1AW", "jjjjjjjjjjjjjjjjjj", "jj", "jjjjjjjjjjjj", kUntouched, kUntouched}},
        FormCase{"W1AW<ENTER>X<ENTER><ENTER><ESC>",
                 false,
                 {"W1AW", "X", "", "USA", kUntouched, kUntouched}},
        FormCase{"W1AW<ENTER>X<ENTER>Y<ENTER><ESC>",
                 false,
                 {"W1AW", "X", "", "Y", kUntouched, kUntouched}},
        FormCase{
            kLongitudeEscape.c_str(), false, {"W1AW", "Newington", "CT", "USA", 41.71, kUntouched}},
        FormCase{kLongitudeEscapeThenAgain.c_str(),
                 true,
                 {"K2ABC", "Albany", "NY", "USA", 42.65, 73.75}}));

// A Maidenhead locator in the latitude field gives the centre of its square for both
// coordinates (reference values: Hamlib 4.5 rotctl, command l) and skips the longitude;
// in the longitude field, or malformed, it is rejected like any text.
const std::string kLocator = with_w1aw("CN87<ENTER>Y");
const std::string kLocatorSix = with_w1aw("jo62QM<ENTER>Y");
const std::string kLocatorCorners =
    with_w1aw("RR99<ENTER>nW1AW<ENTER><ENTER><ENTER>CT<ENTER>AA00<ENTER>Y");
const std::string kNotLocators = with_w1aw(
    "SN87<ENTER>CN87yx<ENTER>CN8<ENTER>CN87t<ENTER>CN87ts5<ENTER>0x1A<ENTER>1<ENTER>2<ENTER>Y");
const std::string kLocatorAsLongitude = with_w1aw("41.71<ENTER>CN87<ENTER>72.73<ENTER>Y");

INSTANTIATE_TEST_SUITE_P(
    Locators, GetRecord,
    ::testing::Values(
        FormCase{kLocator.c_str(), true, {"W1AW", "Newington", "CT", "USA", 47.5, 123.0}},
        FormCase{kLocatorSix.c_str(),
                 true,
                 {"W1AW", "Newington", "CT", "USA", 52.520833333333336, -13.375}},
        FormCase{kLocatorCorners.c_str(), true, {"W1AW", "", "CT", "USA", -89.5, 179.0}},
        FormCase{kNotLocators.c_str(), true, {"W1AW", "Newington", "CT", "USA", 1, 2}},
        FormCase{
            kLocatorAsLongitude.c_str(), true, {"W1AW", "Newington", "CT", "USA", 41.71, 72.73}}));

// Hemisphere letters in the coordinate fields.
TEST(GetRecordScreen, SouthOrEastTurnsTheSignAndOnlyThenShowsTheNumber) {
    for (const auto& c : testing_support::kHemisphereTexts) {
        const std::string typed = std::string(c.typed) + "<ENTER>";
        run_until_keys_run_out(with_w1aw("") +
                               (c.latitude ? typed + "2.35<ENTER>" : "48.9<ENTER>" + typed));
        const locations& entry = destination[kSpareSlot];
        EXPECT_DOUBLE_EQ(value(c.latitude ? entry.latitude : entry.longitude), c.degrees)
            << c.typed;
        EXPECT_DOUBLE_EQ(value(c.latitude ? entry.longitude : entry.latitude),
                         c.latitude ? 2.35 : 48.9)
            << c.typed;
        const int row = c.latitude ? 8 : 9;
        const int column = c.latitude ? 28 : 29;
        const std::string field = std::string(c.shown) + " ";
        EXPECT_EQ(shown(column, row, static_cast<int>(field.size())), field) << c.typed;
        for (int k = 0; k < static_cast<int>(field.size()) - 1; ++k) {
            EXPECT_EQ(attr_at(column + k, row), kBrownOnGrey) << c.typed;
        }
        EXPECT_EQ(shown(20, 11, 23), "Is this correct?  (Y,N)") << c.typed;
        EXPECT_EQ(attr_at(20, 11), kBlackOnGrey) << c.typed;
    }
    // After a turned latitude the longitude's hint is black, as after any accepted value.
    run_until_keys_run_out(with_w1aw("33.87S<ENTER>"));
    EXPECT_EQ(shown(12, 11, 39), "+180 <> -180 Degrees (+) West, (-) East");
    EXPECT_EQ(attr_at(12, 11), kBlackOnGrey);
}

TEST(GetRecordScreen, ALocatorShowsBothValuesAndGoesStraightToTheQuestion) {
    run_until_keys_run_out(with_w1aw("CN87<ENTER>"));
    EXPECT_EQ(shown(18, 8, 16), "Latitude: 47.5  ");
    EXPECT_EQ(shown(18, 9, 17), "Longitude: 123.0 ");
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(attr_at(28 + k, 8), 0x76);  // brown, as typed
    }
    EXPECT_EQ(attr_at(18, 9), 0x71);  // the prompt in blue
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(attr_at(29 + k, 9), 0x76);
    }
    EXPECT_EQ(shown(20, 11, 23), "Is this correct?  (Y,N)");
}

TEST(GetRecordScreen, PromptsInputsAndTheQuestionStandWhereUsersExpectThem) {
    run_until_keys_run_out("w1aw<ENTER>Newington<ENTER><ENTER>ct<ENTER>41.71<ENTER>72.73<ENTER>");
    const struct {
        int row;
        const char* prompt;
        const char* value;
    } rows[] = {
        {4, "Callsign: ", "w1aw"}, {5, "City: ", "Newington"}, {6, "Country: ", "USA"},
        {7, "State: ", "ct"},      {8, "Latitude: ", "41.71"}, {9, "Longitude: ", "72.73"},
    };
    for (const auto& r : rows) {
        const int length = static_cast<int>(std::strlen(r.prompt));
        EXPECT_EQ(shown(18, r.row, length), r.prompt);
        EXPECT_EQ(attr_at(18, r.row), kBlueOnGrey) << r.prompt;
        // The field shows the text as typed; only the record holds it upper-cased.
        const int value_length = static_cast<int>(std::strlen(r.value));
        EXPECT_EQ(shown(18 + length, r.row, value_length), r.value) << r.prompt;
        EXPECT_EQ(attr_at(18 + length, r.row), kBrownOnGrey) << r.prompt;
        EXPECT_EQ(shown(17, r.row, 1), " ");
    }
    EXPECT_EQ(shown(1, 11, 63),
              std::string(19, ' ') + "Is this correct?  (Y,N)" + std::string(21, ' '));
    EXPECT_EQ(attr_at(20, 11), kBlackOnGrey);
    const auto& screen = platform::text_screen();
    EXPECT_EQ(screen.cursor_column(), 40 + 8);
    EXPECT_EQ(screen.cursor_row(), 11 + 7);
    for (const int row : {1, 10, 12}) {
        EXPECT_EQ(shown(1, row, 63), std::string(63, ' ')) << row;
    }
}

TEST(GetRecordScreen, TheHintShowsHowTheLastValueFared) {
    const struct {
        const char* keys;
        int caller_color;
        const char* hint;
        std::uint8_t attr;
    } cases[] = {
        {"", 4, "Callsign cannot exceed 6 characters.", kRedOnGrey},
        {"", 0, "Callsign cannot exceed 6 characters.", kBlackOnGrey},
        {"<ENTER>", 4, "Callsign cannot exceed 6 characters.", kBrownOnGrey},
        {"ABCDEFG<ENTER>", 4, "Callsign cannot exceed 6 characters.", kBlinkingRedOnGrey},
        {"W1AW<ENTER>", 4, "City cannot exceed 18 characters.", kBlackOnGrey},
        {"W1AW<ENTER>X<ENTER>", 4, "Country cannot exceed 12 characters.", kBlackOnGrey},
        {"W1AW<ENTER>X<ENTER>Luxembourgish<ENTER>", 4, "Country cannot exceed 12 characters.",
         kBlinkingRedOnGrey},
        {"W1AW<ENTER>X<ENTER><ENTER>", 4, "Two letter State or Province Abbreviation.",
         kBlackOnGrey},
        {"W1AW<ENTER>X<ENTER><ENTER>C<ENTER>", 4, "Two letter State or Province Abbreviation.",
         kBlinkingRedOnGrey},
        {"W1AW<ENTER>X<ENTER><ENTER>CT<ENTER>", 4, "+90 <> -90 Degrees (+) North, (-) South",
         kBlackOnGrey},
        {"W1AW<ENTER>X<ENTER>Peru<ENTER>", 4, "+90 <> -90 Degrees (+) North, (-) South",
         kBlackOnGrey},
        {"W1AW<ENTER>X<ENTER>Peru<ENTER>0.0<ENTER>", 4, "+90 <> -90 Degrees (+) North, (-) South",
         kBlinkingRedOnGrey},
        {"W1AW<ENTER>X<ENTER>Peru<ENTER>-12<ENTER>", 4, "+180 <> -180 Degrees (+) West, (-) East",
         kBlackOnGrey},
        {"W1AW<ENTER>X<ENTER>Peru<ENTER>-12<ENTER>200<ENTER>", 4,
         "+180 <> -180 Degrees (+) West, (-) East", kBlinkingRedOnGrey},
    };
    for (const auto& c : cases) {
        run_until_keys_run_out(c.keys, c.caller_color);
        const std::string hint = c.hint;
        const int column = 31 - static_cast<int>(hint.size()) / 2;
        const std::string row = std::string(column - 1, ' ') + hint;
        EXPECT_EQ(shown(1, 11, 63), row + std::string(63 - row.size(), ' ')) << c.keys;
        for (int k = 0; k < static_cast<int>(hint.size()); ++k) {
            EXPECT_EQ(attr_at(column + k, 11), c.attr) << c.keys << " at " << column + k;
        }
    }
}

TEST(GetRecordScreen, TheStateQuestionNamesAProvinceForCanada) {
    const struct {
        const char* country_keys;
        const char* prompt;
    } cases[] = {
        {"<ENTER>", "State: "},
        {"usa<ENTER>", "State: "},
        {"CANADA<ENTER>", "Province: "},
        {"Canada<ENTER>", "Province: "},
    };
    for (const auto& c : cases) {
        run_until_keys_run_out(std::string("VE3XYZ<ENTER>X<ENTER>") + c.country_keys + "ab");
        const int length = static_cast<int>(std::strlen(c.prompt));
        EXPECT_EQ(shown(18, 7, length + 3), std::string(c.prompt) + "ab ") << c.country_keys;
    }
}

TEST(GetRecordScreen, StartingOverKeepsTheEarlierValuesUntilEachFieldIsAsked) {
    run_until_keys_run_out("W1AW<ENTER>Newington<ENTER><ENTER>CT<ENTER>41.71<ENTER>72.73<ENTER>N");
    EXPECT_EQ(shown(18, 4, 14), "Callsign:     ");  // asked again, empty
    EXPECT_EQ(shown(24, 5, 10), "Newington ");
    EXPECT_EQ(shown(27, 6, 4), "USA ");
    EXPECT_EQ(shown(25, 7, 3), "CT ");
    EXPECT_EQ(shown(28, 8, 6), "41.71 ");
    EXPECT_EQ(shown(29, 9, 6), "72.73 ");
    EXPECT_EQ(shown(13, 11, 36), "Callsign cannot exceed 6 characters.");
    EXPECT_EQ(attr_at(13, 11), kBlackOnGrey);
}

TEST(GetRecordScreen, TheCountryFieldOffersUsaEveryTime) {
    run_until_keys_run_out("W1AW<ENTER>X<ENTER>Peru<ENTER>1<ENTER>2<ENTER>NW1AW<ENTER>X<ENTER>");
    EXPECT_EQ(shown(27, 6, 5), "USA  ");
}

// quit prints its message on standard output, while a death test looks at standard error.
void send_stdout_to_stderr() {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

TEST(GetRecordDeathTest, EscapeAtTheCountryEndsTheProgramWithTheNormalExitText) {
    EXPECT_EXIT(
        {
            send_stdout_to_stderr();
            start("W1AW<ENTER>Newington<ENTER><ESC>");
            get_record();
        },
        ::testing::ExitedWithCode(0), "73 from Q3VEX");
}

}  // namespace
