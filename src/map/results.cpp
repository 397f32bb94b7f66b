// The recommendation beside the map disc, the offer of the next match and the key that
// decides between the next map and the main menu.
#include <array>
#include <cstdio>
#include <cstring>

#include "db/match.h"
#include "db/place_text.h"
#include "geo/units.h"
#include "map/map_screen.h"
#include "map/panel_unit.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "rotator/rotator.h"
#include "ui/following.h"
#include "ui/state.h"

using namespace platform;

namespace {

constexpr std::array<const char*, 8> final_text = {
    "Q3VEX", "recommends", "Degrees", "Antenna Direction for", "short path communication",
    "from",  "to",         "",
};

constexpr int kPanelX = 530;
// Longest destination line that fits beside the disc; a longer one is split in two.
constexpr std::size_t kOneLine = 27;

void panel_line(int y, int color, int size, const char* text) {
    setcolor(color);
    settextstyle(0, 0, size);
    outtextxy(kPanelX, y, text);
}

void draw_panel() {
    const locations& there = destination[static_cast<std::size_t>(selected)];
    std::array<char, 32> number{};
    settextjustify(1, 1);
    panel_line(320, 15, 2, final_text[0]);
    panel_line(335, 14, 1, final_text[1]);
    std::snprintf(number.data(), number.size(), "%1.0f", bearing);
    panel_line(355, 11, 2, number.data());
    panel_line(370, 11, 1, final_text[2]);
    panel_line(385, 14, 1, final_text[3]);
    panel_line(395, 14, 1, final_text[4]);
    panel_line(408, 14, 1, final_text[5]);
    panel_line(420, 11, 1, place_text(qth).data());
    panel_line(432, 14, 1, final_text[6]);
    const PlaceText to = place_text(there);
    if (std::strlen(to.data()) <= kOneLine) {
        panel_line(444, 11, 1, to.data());
    } else {
        PlaceText part{};
        std::snprintf(part.data(), part.size(), "%.*s,", field_width(there.city),
                      there.city.data());
        panel_line(442, 11, 1, part.data());
        std::snprintf(part.data(), part.size(), "%.*s", field_width(there.country),
                      there.country.data());
        panel_line(452, 11, 1, part.data());
    }
    // TALVOREN_UNITS=km: the same line in kilometres, rounded the same way.
    const bool km = panel_unit().kilometres;
    const double shown_distance = km ? distance * kKilometresPerMile : distance;
    std::snprintf(number.data(), number.size(), km ? "%1.0f Kilometers" : "%1.0f Miles",
                  shown_distance);
    panel_line(464, 10, 1, number.data());

    // The same figures for the desktop's task list: "W1 Boston, MA, 79°, 2483 mi".
    std::array<char, 96> title{};
    std::snprintf(title.data(), title.size(), "%.*s %s, %1.0f\xC2\xB0, %1.0f %s",
                  field_width(there.callsign), there.callsign.data(), to.data(), bearing,
                  shown_distance, km ? "km" : "mi");
    set_screen_title(title.data());
}

void draw_prompt(bool more) {
    std::array<char, 80> text{};
    if (more) {
        std::snprintf(text.data(), text.size(), "Press any key for next %s, or <ESC> to menu.",
                      input.data());
    } else {
        std::snprintf(text.data(), text.size(), "Press any key to continue.");
    }
    setcolor(7);
    settextstyle(0, 0, 1);
    settextjustify(1, 1);
    outtextxy(xcenter, getmaxy() - 3, text.data());
}

// Waits for the key that ends the map. With a rotator, Alt+L and Alt+S meanwhile turn it to
// the long and the short path of the station shown, and the map stays.
int map_key() {
    if (!rotator_driven()) {
        return following_getch();
    }
    struct PathKeys {
        PathKeys() {
            take_path_keys(
                [](PathKey key) { rotator_point_path(bearing, key == PathKey::long_path); });
        }
        ~PathKeys() { take_path_keys({}); }
    } taken;
    return following_getch();
}

}  // namespace

void results() {
    draw_panel();
    const bool more = next_match(selected) >= 0;
    draw_prompt(more);
    rotator_point(bearing);

    const int key = map_key();
    if (key == kFollowedStation) {
        // Shown as if typed on the menu: the next menu returns its search at once.
        closegraph();
        puttext(1, 1, 80, 25, screensaver[1].data());
        followed_station_due = true;
        return;
    }
    if (key == kKeyExtended) {
        getch();  // a function or cursor key counts as one press
    }
    if (key == kKeyEscape) {
        input.fill('\0');
        input[0] = static_cast<char>(kKeyEscape);
    } else if (more) {
        // Graphics mode and input stay for the continued search.
        return;
    } else {
        input.fill('\0');
    }
    closegraph();
    puttext(1, 1, 80, 25, screensaver[1].data());
}
