// The home station: loaded from HOMEQTH.DAT, or asked for in a form that stores it and
// renders the map around it; and the menu's screen that shows it.
#include "ui/checkqth.h"

#include <strings.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

#include "db/home_station.h"
#include "db/qthtext.h"
#include "geo/coordinate_text.h"
#include "geo/locator.h"
#include "map/map_screen.h"
#include "platform/colors.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/host/file_handle.h"
#include "platform/host/file_rewrite.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "ui/menu.h"
#include "ui/state.h"

using namespace platform;

namespace {

constexpr int kPromptColumn = 18;
constexpr int kHintRow = 13;
constexpr int kLatitudeRow = 11;
constexpr int kLongitudeRow = 12;

enum ShowQth { kHomeQth, kFor, kLatitude, kLongitude, kWishToChange, kYesNo, kShowQthRows };

constexpr std::array<const char*, kShowQthRows> showqth = {
    "HOME QTH", "for", "Latitude:  ", "Longitude: ", "Do You Wish To Change This Information?",
    "<Y / N>",
};

int length(const char* text) {
    return static_cast<int>(std::strlen(text));
}

void write_at(int column, int row, int color, const char* text) {
    gotoxy(column, row);
    textcolor(color);
    cputs(text);
}

[[noreturn]] void fail(const char* message) {
    std::snprintf(exitmessage.data(), exitmessage.size(), "%s", message);
    quit();
}

// One key of a yes/no question; an extended key is read whole so that its scan code is
// never taken for a letter.
int answer_key() {
    const int key = getch();
    if (key == kKeyExtended) {
        getch();
    }
    return key;
}

// Copies an accepted text and its NUL into a field it is known to fit.
template <std::size_t N>
void store(std::array<char, N>& field, const char* text, bool upper) {
    std::size_t k = 0;
    for (; text[k] != '\0' && k + 1 < N; ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        field[k] = static_cast<char>(upper ? std::toupper(c) : c);
    }
    field[k] = '\0';
}

enum class Verdict { accepted, rejected, empty };

// A number as the form reads it (decimal only), within -limit to limit; 0 only when typed as "0"
// itself, so that text without a number is not taken for the equator or Greenwich. When a
// hemisphere letter turned its sign, the field shows the number it stands for.
std::optional<double> coordinate(const char* text, FormAxis axis, int row, QthText prompt) {
    if (*text == '\0') {
        return std::nullopt;
    }
    const double limit = axis == FormAxis::latitude ? 90 : 180;
    const FormCoordinate read = read_form_coordinate(text, axis);
    const double v = read.degrees;
    if (!(v >= -limit && v <= limit)) {  // also rejects "nan"
        return std::nullopt;
    }
    if (v == 0 && std::strcmp(text, "0") != 0) {
        return std::nullopt;
    }
    if (read.turned) {
        show_degrees(kPromptColumn + length(qthtext[prompt]), row, v);
    }
    return v;
}

Verdict accept_callsign(const char* text) {
    const int n = length(text);
    if (n == 0) {
        return Verdict::empty;
    }
    if (n > 6) {
        return Verdict::rejected;
    }
    store(qth.callsign, text, true);
    return Verdict::accepted;
}

// Unlike a database record, the home station must name its city.
Verdict accept_city(const char* text) {
    const int n = length(text);
    if (n == 0 || n > 18) {
        return Verdict::rejected;
    }
    store(qth.city, text, false);
    return Verdict::accepted;
}

Verdict accept_country(const char* text) {
    if (length(text) > 12) {
        return Verdict::rejected;
    }
    store(qth.country, text, false);
    return Verdict::accepted;
}

Verdict accept_state(const char* text) {
    if (length(text) != 2) {
        return Verdict::rejected;
    }
    store(qth.state, text, true);
    return Verdict::accepted;
}

// The record is packed, so its doubles are assigned, never bound to references.
Verdict accept_latitude(const char* text) {
    // A locator, which a latitude never is, gives both coordinates.
    if (const auto grid = locator_centre(text)) {
        qth.latitude = grid->latitude;
        qth.longitude = grid->longitude;
        return Verdict::accepted;
    }
    const auto value = coordinate(text, FormAxis::latitude, kLatitudeRow, kLatitudePrompt);
    if (!value) {
        return Verdict::rejected;
    }
    qth.latitude = *value;
    return Verdict::accepted;
}

Verdict accept_longitude(const char* text) {
    const auto value = coordinate(text, FormAxis::longitude, kLongitudeRow, kLongitudePrompt);
    if (!value) {
        return Verdict::rejected;
    }
    qth.longitude = *value;
    return Verdict::accepted;
}

class HomeForm {
  public:
    // True when the user confirmed the record with Y; false after Escape in a field.
    bool run() {
        window(10, 8, 72, 21);
        textbackground(kBlack);
        clrscr();
        window(9, 7, 71, 20);
        textbackground(kLightGrey);
        clrscr();
        for (;;) {
            if (!ask_all()) {
                return false;
            }
            gotoxy(1, kHintRow);
            clreol();
            write_at(20, kHintRow, kBlack, qthtext[kIsThisCorrect]);
            gotoxy(40, kHintRow);
            for (;;) {
                const int key = answer_key();
                if (key == 'Y' || key == 'y') {
                    return true;
                }
                if (key == 'N' || key == 'n') {
                    break;
                }
            }
        }
    }

  private:
    bool ask_all() {
        clrscr();
        write_at(26, 2, kBlack, qthtext[kWelcomeTo]);
        write_at(28, 3, kMagenta, searchtext[1]);
        textcolor(kBlack);
        cputs(searchtext[2]);
        write_at(kPromptColumn, 4, kBlack, qthtext[kBearingProgram]);
        write_at(kPromptColumn, 6, kBlack, qthtext[kEnterQthData]);
        hint_color_ = kRed;

        if (!ask(7, kCallsignPrompt, kCallsignHint, "", accept_callsign) ||
            !ask(8, kCityPrompt, kCityHint, "", accept_city) ||
            !ask(9, kCountryPrompt, kCountryHint, "USA", accept_country)) {
            return false;
        }
        qth.state[0] = '\0';
        const bool usa = strcasecmp(qth.country.data(), "USA") == 0;
        if ((usa || strcasecmp(qth.country.data(), "Canada") == 0) &&
            !ask(10, usa ? kStatePrompt : kProvincePrompt, kStateHint, "", accept_state)) {
            return false;
        }
        if (!ask(kLatitudeRow, kLatitudePrompt, kLatitudeHint, "", accept_latitude)) {
            return false;
        }
        // input still holds the accepted latitude text.
        if (const auto grid = locator_centre(input.data())) {
            show_grid_centre(kPromptColumn + length(qthtext[kLatitudePrompt]), kLatitudeRow,
                             kPromptColumn, qthtext[kLongitudePrompt], grid->latitude,
                             grid->longitude);
            return true;
        }
        return ask(kLongitudeRow, kLongitudePrompt, kLongitudeHint, "", accept_longitude);
    }

    // Asks one field until check accepts it; false when the user pressed Escape.
    bool ask(int row, QthText prompt_text, QthText hint_text, const char* preset,
             Verdict (*check)(const char*)) {
        const char* prompt = qthtext[prompt_text];
        const char* hint = qthtext[hint_text];
        const int column = kPromptColumn + length(prompt);
        for (;;) {
            gotoxy(1, kHintRow);
            clreol();
            write_at(31 - length(hint) / 2, kHintRow, hint_color_, hint);
            write_at(kPromptColumn, row, kBlue, prompt);
            input.fill('\0');
            std::snprintf(input.data(), input.size(), "%s", preset);
            getinput(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row), 0);
            if (input[0] == kKeyEscape) {
                return false;
            }
            switch (check(input.data())) {
                case Verdict::accepted:
                    hint_color_ = kRed;
                    return true;
                case Verdict::rejected:
                    gotoxy(column, row);
                    clreol();
                    hint_color_ = kRed | kBlink;
                    break;
                case Verdict::empty:
                    // Not an error: the hint comes back in the colour the editor left.
                    hint_color_ = kBrown;
                    break;
            }
        }
    }

    int hint_color_ = kRed;
};

// Replaced whole and on disk before the map is rebuilt, so a stop during the rebuild leaves
// the new station stored and no part file behind.
void write_homeqth() {
    platform::FileRewrite homeqth(kHomeFile);
    if (!homeqth.ready()) {
        fail("Cannot create new file for QTH information.");
    }
    const bool written = homeqth.write(&qth, sizeof qth);
    if (!homeqth.commit(written)) {
        fail("Error while writing qth data.");
    }
}

void restore_menu() {
    puttext(1, 1, 80, 25, screensaver[1].data());
}

}  // namespace

void checkqth(std::int16_t force) {
    if (force != 1) {
        switch (read_home_station(qth)) {
            case HomeRead::read:
                return;
            case HomeRead::short_file:
                fail("Cannot read homeqth data");
            case HomeRead::missing:
                break;
        }
    }

    platform::set_screen_title("home station setup");
    if (!HomeForm{}.run()) {
        return;
    }
    write_homeqth();
    restore_menu();
    startgrf();
    compass();
    drawmap();
    save_map();
    closegraph();
    // Leaving graphics mode blanked the text screen.
    restore_menu();
}

void show_home_station() {
    platform::set_screen_title("home station");
    window(9, 7, 71, 20);
    textbackground(kLightGrey);
    clrscr();
    write_at(27, 3, kBlack, showqth[kHomeQth]);
    write_at(29, 4, kBlack, showqth[kFor]);
    write_at((62 - length(qth.callsign.data())) / 2, 5, kMagenta, qth.callsign.data());

    const char* city = qth.city.data();
    const char* state = qth.state.data();
    const char* country = qth.country.data();
    gotoxy((62 - length(city) - length(country) - length(state) - 4) / 2, 7);
    textcolor(kBlack);
    cputs(city);
    cputs(", ");
    if (*state != '\0') {
        cputs(state);
        cputs(", ");
    }
    cputs(country);

    gotoxy(23, 9);
    cprintf("%s%5.2f", showqth[kLatitude], qth.latitude);
    gotoxy(23, 10);
    cprintf("%s%5.2f", showqth[kLongitude], qth.longitude);
    write_at(13, 12, kBrown, showqth[kWishToChange]);
    write_at(27, 13, kBlack, showqth[kYesNo]);
    gotoxy(30, 13);

    for (;;) {
        const int key = answer_key();
        if (key == 'Y' || key == 'y') {
            checkqth(1);
            return;
        }
        if (key == 'N' || key == 'n' || key == kKeyEscape) {
            return;
        }
    }
}
