// The results panel beside the map, the offer of the next match and the key after it.
// Expected pictures are drawn with the surface's own text routine from the panel's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "map/map_screen.h"
#include "map/panel_unit.h"
#include "platform/colors.h"
#include "platform/console.h"
#include "platform/model/graphics_surface.h"
#include "platform/model/text_console.h"
#include "platform/screen.h"
#include "support/records.h"
#include "support/scripted_display.h"
#include "ui/menu.h"
#include "ui/state.h"

namespace {

using platform::graphics_screen;
using platform::GraphicsSurface;

using platform::kLightCyan;
using platform::kLightGreen;
using platform::kLightGrey;
using platform::kWhite;
using platform::kYellow;

struct Text {
    int x, y, color, size;
    std::string text;
};

// The base picture with the texts drawn on it, each centred on its anchor.
GraphicsSurface with_texts(const GraphicsSurface& base, const std::vector<Text>& texts) {
    GraphicsSurface s = base;
    s.set_text_anchor(platform::HorizontalAnchor::centre, platform::VerticalAnchor::centre);
    for (const Text& t : texts) {
        s.set_color(t.color);
        s.set_text_size(t.size);
        s.out_text(t.x, t.y, t.text);
    }
    return s;
}

// Where two pictures first differ within rows top to bottom, or "" when they agree.
std::string first_difference(const GraphicsSurface& a, const GraphicsSurface& b, int top,
                             int bottom) {
    for (int py = top; py <= bottom; ++py) {
        for (int px = 0; px < platform::kGraphicsWidth; ++px) {
            if (a.get_pixel(px, py) != b.get_pixel(px, py)) {
                return "pixel (" + std::to_string(px) + ", " + std::to_string(py) +
                       "): " + std::to_string(a.get_pixel(px, py)) + " instead of " +
                       std::to_string(b.get_pixel(px, py));
            }
        }
    }
    return "";
}

using testing_support::put;
using testing_support::record;

bool shows_saved_menu() {
    std::array<std::uint8_t, platform::kTextScreenBytes> now{};
    platform::text_screen().get_text(1, 1, 80, 25, now.data());
    return std::equal(now.begin(), now.end(), screensaver[1].begin());
}

class Results : public ::testing::Test {
  protected:
    // The menu saved, graphics mode entered on its plain surface, the database loaded and
    // the search that found `chosen` set; `base` keeps the picture before the panel.
    void start(const char* keys, std::vector<locations> table, std::int16_t chosen,
               std::int16_t kind, const char* text) {
        display = &testing_support::use_keys(keys);
        platform::set_graphics_active(false);
        mk_window();
        startgrf();
        base = graphics_screen();
        destination.fill(locations{});
        records = 0;
        for (const locations& r : table) {
            destination[static_cast<std::size_t>(records++)] = r;
        }
        selected = chosen;
        fkey = kind;
        input.fill('\0');
        std::strcpy(input.data(), text);
        qth = record("AB1CD", "Boston", "MA", "USA");
        bearing = 51.4;
        distance = 3265.6;
    }

    GraphicsSurface base;
    testing_support::ScriptedDisplay* display = nullptr;
};

// The panel with the texts that change from record to record.
std::vector<Text> panel(const std::string& degrees, const std::string& home,
                        const std::vector<Text>& there, const std::string& miles) {
    std::vector<Text> texts = {
        {530, 320, kWhite, 2, "Q3VEX"},
        {530, 335, kYellow, 1, "recommends"},
        {530, 355, kLightCyan, 2, degrees},
        {530, 370, kLightCyan, 1, "Degrees"},
        {530, 385, kYellow, 1, "Antenna Direction for"},
        {530, 395, kYellow, 1, "short path communication"},
        {530, 408, kYellow, 1, "from"},
        {530, 420, kLightCyan, 1, home},
        {530, 432, kYellow, 1, "to"},
    };
    texts.insert(texts.end(), there.begin(), there.end());
    texts.push_back({530, 464, kLightGreen, 1, miles});
    return texts;
}

Text to_line(int y, const std::string& text) {
    return {530, y, kLightCyan, 1, text};
}

struct PanelCase {
    const char* name;
    locations home;
    locations there;
    double bearing, distance;
    std::vector<Text> expected;
};

const std::vector<PanelCase>& panel_cases() {
    static const std::vector<PanelCase> cases = {
        {"city_and_state_without_country", record("AB1CD", "Boston", "MA", "USA"),
         record("W5XX", "Austin", "TX", "USA"), 51.4, 3265.6,
         panel("51", "Boston, MA", {to_line(444, "Austin, TX")}, "3266 Miles")},
        {"city_and_country_without_state", record("AB1CD", "Boston", "MA", "USA"),
         record("G4ABC", "London", "", "England"), 359.6, 0.4,
         panel("360", "Boston, MA", {to_line(444, "London, England")}, "0 Miles")},
        {"home_without_city_shows_its_country", record("KC4AAA", "", "", "Antarctica"),
         record("3Y0X", "", "", "Bouvet Is"), 0.4, 12450.5,
         panel("0", "Antarctica", {to_line(444, "Bouvet Is")}, "12450 Miles")},
        {"home_without_state", record("JA1XX", "Tokyo", "", "Japan"),
         record("W5XX", "Austin", "TX", "USA"), 23.5, 6500.0,
         panel("24", "Tokyo, Japan", {to_line(444, "Austin, TX")}, "6500 Miles")},
        {"twenty_seven_characters_on_one_line", record("AB1CD", "Boston", "MA", "USA"),
         record("HI8XX", "Santo Domingo", "", "Dominican Re"), 160.0, 1700.0,
         panel("160", "Boston, MA", {to_line(444, "Santo Domingo, Dominican Re")}, "1700 Miles")},
        {"twenty_eight_characters_split", record("AB1CD", "Boston", "MA", "USA"),
         record("HI3XX", "San Pedro Maco", "", "Dominican Re"), 160.0, 1700.0,
         panel("160", "Boston, MA", {to_line(442, "San Pedro Maco,"), to_line(452, "Dominican Re")},
               "1700 Miles")},
    };
    return cases;
}

class ResultsPanel : public Results, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ResultsPanel, DrawsEveryTextAtItsPlaceAndNothingElse) {
    const PanelCase& c = panel_cases()[GetParam()];
    start(" ", {c.there}, 0, 0, c.there.callsign.data());
    qth = c.home;
    bearing = c.bearing;
    distance = c.distance;

    results();

    std::vector<Text> texts = c.expected;
    texts.push_back({239, 476, kLightGrey, 1, "Press any key to continue."});
    EXPECT_EQ(first_difference(graphics_screen(), with_texts(base, texts), 0, 479), "");
}

INSTANTIATE_TEST_SUITE_P(Places, ResultsPanel, ::testing::Range<std::size_t>(0, 6),
                         [](const auto& info) {
                             return std::string(panel_cases()[info.param].name);
                         });

// TALVOREN_UNITS for the length of a test.
class UnitsSetting {
  public:
    explicit UnitsSetting(const char* value) {
        if (value != nullptr) {
            ::setenv("TALVOREN_UNITS", value, 1);
        } else {
            ::unsetenv("TALVOREN_UNITS");
        }
    }
    ~UnitsSetting() { ::unsetenv("TALVOREN_UNITS"); }
    UnitsSetting(const UnitsSetting&) = delete;
    UnitsSetting& operator=(const UnitsSetting&) = delete;
};

struct UnitCase {
    const char* setting;  // nullptr: unset
    double distance_mi;
    const char* line;   // the panel's last line
    const char* title;  // the window's title
};

// Kilometres are the miles times 1.609344, worked by hand: 3265.6 mi is 5255.47 km, 0.4 mi
// 0.64 km, 12450.5 mi 20037.14 km.
const UnitCase kUnitCases[] = {
    {"km", 3265.6, "5255 Kilometers", "Talvoren: W5XX Austin, TX, 51\u00b0, 5255 km"},
    {"km", 0.4, "1 Kilometers", "Talvoren: W5XX Austin, TX, 51\u00b0, 1 km"},
    {"km", 12450.5, "20037 Kilometers", "Talvoren: W5XX Austin, TX, 51\u00b0, 20037 km"},
    {nullptr, 3265.6, "3266 Miles", "Talvoren: W5XX Austin, TX, 51\u00b0, 3266 mi"},
    {"mi", 0.4, "0 Miles", "Talvoren: W5XX Austin, TX, 51\u00b0, 0 mi"},
    {"", 3265.6, "3266 Miles", "Talvoren: W5XX Austin, TX, 51\u00b0, 3266 mi"},
    {"KM", 3265.6, "3266 Miles", "Talvoren: W5XX Austin, TX, 51\u00b0, 3266 mi"},
    {"kilometres", 3265.6, "3266 Miles", "Talvoren: W5XX Austin, TX, 51\u00b0, 3266 mi"},
};

TEST_F(Results, TheUnitSettingChangesOnlyTheDistanceLineAndTheTitle) {
    for (const UnitCase& c : kUnitCases) {
        const UnitsSetting units(c.setting);
        const locations there = record("W5XX", "Austin", "TX", "USA");
        start(" ", {there}, 0, 0, "W5XX");
        distance = c.distance_mi;

        results();

        std::vector<Text> texts = panel("51", "Boston, MA", {to_line(444, "Austin, TX")}, c.line);
        texts.push_back({239, 476, kLightGrey, 1, "Press any key to continue."});
        const char* shown = c.setting != nullptr ? c.setting : "(unset)";
        EXPECT_EQ(first_difference(graphics_screen(), with_texts(base, texts), 0, 479), "")
            << shown << " " << c.distance_mi;
        EXPECT_EQ(display->title, c.title) << shown;
    }
}

TEST(PanelUnit, ASettingNotTakenIsToldAndTheOthersAreNot) {
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, ""},
        {"", ""},
        {"mi", ""},
        {"km", ""},
        {"KM", "TALVOREN_UNITS must be \"km\" or \"mi\", not \"KM\"; the panel showed miles"},
        {"km ", "TALVOREN_UNITS must be \"km\" or \"mi\", not \"km \"; the panel showed miles"},
    };
    for (const auto& [setting, note] : cases) {
        const UnitsSetting units(setting);
        EXPECT_EQ(panel_unit().note, note) << (setting != nullptr ? setting : "(unset)");
    }
}

// The place texts of the split cases, on either side of the limit.
static_assert(std::string_view("Santo Domingo, Dominican Re").size() == 27);
static_assert(std::string_view("San Pedro Maco, Dominican Re").size() == 28);

const std::vector<locations> kTable = {
    record("K1ABC", "Boston", "MA", "USA"),      // 0
    record("K2DEF", "Albany", "NY", "USA"),      // 1
    record("VE3XX", "Toronto", "ON", "Canada"),  // 2
    record("K3GHI", "boston", "", "England"),    // 3
};

struct PromptCase {
    std::int16_t chosen, kind;
    const char* text;
    const char* prompt;
};

TEST_F(Results, ThePromptOffersTheNextMatchOnlyWhenThereIsOne) {
    const PromptCase cases[] = {
        {0, 0, "K", "Press any key for next K, or <ESC> to menu."},
        // K3GHI begins with K too, but only the neighbour counts for callsigns.
        {1, 0, "K", "Press any key to continue."},
        {3, 0, "K3", "Press any key to continue."},  // the last record
        {0, 1, "BOS", "Press any key for next BOS, or <ESC> to menu."},
        {3, 1, "BOS", "Press any key to continue."},
        {1, 2, "NY", "Press any key to continue."},
        {0, 3, "USA", "Press any key for next USA, or <ESC> to menu."},
    };
    for (const PromptCase& c : cases) {
        start("<ESC>", kTable, c.chosen, c.kind, c.text);
        results();
        // The prompt's row, under the disc and below every panel text.
        const GraphicsSurface expected = with_texts(base, {{239, 476, kLightGrey, 1, c.prompt}});
        EXPECT_EQ(first_difference(graphics_screen(), expected, 470, 479), "") << c.prompt;
    }
}

TEST_F(Results, WithoutARotatorThePathKeysAreLeftAsTheyAre) {
    start("l", kTable, 1, 0, "K");
    results();
    EXPECT_EQ(display->path_key_sets, 0);
    EXPECT_EQ(display->remaining(), 0u);
}

struct KeyCase {
    const char* name;
    std::int16_t chosen;  // 0: K2DEF follows; 1: nothing follows
    const char* keys;     // the answer, then a key that must still be waiting
    bool graphics_after;
    const char* input_after;
};

const KeyCase kKeyCases[] = {
    {"next_plain_key", 0, "xq", true, "K"},       {"next_function_key", 0, "<F1>q", true, "K"},
    {"next_cursor_key", 0, "<UP>q", true, "K"},   {"next_enter", 0, "<ENTER>q", true, "K"},
    {"next_escape", 0, "<ESC>q", false, "\x1b"},  {"last_plain_key", 1, "xq", false, ""},
    {"last_function_key", 1, "<F5>q", false, ""}, {"last_cursor_key", 1, "<DOWN>q", false, ""},
    {"last_escape", 1, "<ESC>q", false, "\x1b"},
};

class ResultsKey : public Results, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ResultsKey, KeepsTheMapForTheNextMatchOrGoesBackToTheMenu) {
    const KeyCase& c = GetParam();
    start(c.keys, kTable, c.chosen, 0, "K");
    std::strcpy(input.data() + 2, "old");  // what lies behind the text stays when kept
    const auto before = input;

    results();

    EXPECT_EQ(platform::graphics_active(), c.graphics_after);
    if (c.graphics_after) {
        EXPECT_EQ(input, before);
    } else {
        EXPECT_STREQ(input.data(), c.input_after);
        EXPECT_TRUE(shows_saved_menu());
        EXPECT_EQ(platform::text_screen().at(14, 20).ch, '=');
    }
    EXPECT_EQ(platform::getch(), 'q') << "the answer took more than one key press";
}

INSTANTIATE_TEST_SUITE_P(Keys, ResultsKey, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
