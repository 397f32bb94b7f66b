// The main menu at work: the callsign, city, state and country searches, the home-station
// screen and the editor behind the function keys, and the continued search from the map.
#include "ui/destination_search.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <utility>

#include "db/edit_calls.h"
#include "db/match.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "ui/callsign_search.h"
#include "ui/checkqth.h"
#include "ui/following.h"
#include "ui/menu.h"
#include "ui/state.h"

using namespace platform;

namespace {

// The field of row 7 for each search kind, in fkey order: callsign, city, state, country.
struct Field {
    const char* label;
    int label_column;
    int input_column;
};
// The window's name for each search prompt, in the same order; the callsign is asked on the
// main menu itself.
constexpr std::array<const char*, 4> kSearchTitles = {"main menu", "city search", "state search",
                                                      "country search"};
constexpr std::array<Field, 4> kFields = {{
    {searchtext[17], 23, 33},
    {searchtext[18], 19, 25},
    {searchtext[19], 27, 34},
    {searchtext[20], 20, 29},
}};

// The saved menu replaces whatever the search, the editor or the home-station screen left;
// with graphics mode on it lands on the hidden text screen only.
void back_to_menu() {
    puttext(1, 1, 80, 25, screensaver[1].data());
    window(9, 7, 71, 20);
    textbackground(7);
    gotoxy(33, 7);
}

void clear_row(int row) {
    gotoxy(1, row);
    clreol();
}

void write_at(int column, int row, int color, const char* text) {
    gotoxy(column, row);
    textcolor(color);
    cputs(text);
}

// The row-7 prompt: the label in blue and nothing after it.
void prompt(const Field& field) {
    clear_row(7);
    write_at(field.label_column, 7, 1, field.label);
    clreol();
}

// The typed text as it was typed; a line feed shows as a blank, as in the field itself.
void echo(int column, int row, const char* text) {
    gotoxy(column, row);
    textcolor(0);
    for (const char* c = text; *c != '\0'; ++c) {
        const char glyph[2] = {*c == '\n' ? ' ' : *c, '\0'};
        cputs(glyph);
    }
}

// Only how the text is shown changes: matching ignores case anyway.
void convert_case(std::int16_t kind) {
    const std::size_t length = std::strlen(input.data());
    const std::size_t upper = kind == 0 ? length : kind == 2 ? std::min<std::size_t>(length, 2) : 0;
    for (std::size_t k = 0; k < upper; ++k) {
        input[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(input[k])));
    }
}

// The first record, in table order, that the search of kind fkey finds for input; -1 if none.
std::int16_t first_match() {
    // Every record after -1 is every record.
    return fkey == 0 ? callsign_record() : next_match(-1);
}

void show_failure() {
    const int length = static_cast<int>(std::strlen(input.data()));
    echo(31 - length / 2, 10, input.data());
    write_at(15, 11, 4, searchtext[21]);
    draw_legend('-');
    prompt(kFields[0]);
}

enum class Outcome { found, menu, not_found };

// Asks for the search text of one kind and looks it up.
Outcome search(std::int16_t kind, char first) {
    fkey = kind;
    set_screen_title(kSearchTitles[static_cast<std::size_t>(kind)]);
    input.fill('\0');
    input[0] = first;
    clear_row(10);
    clear_row(11);
    clear_row(14);
    write_at(17, 14, 0, searchtext[22]);
    textcolor(4);
    cputs(searchtext[23]);
    const Field& field = kFields[static_cast<std::size_t>(kind)];
    prompt(field);
    getinput(static_cast<std::int16_t>(field.input_column), 7, kind == 0 ? 1 : 0);
    if (input[0] == static_cast<char>(kKeyEscape) || input[0] == '\0') {
        return Outcome::menu;
    }
    convert_case(kind);
    const std::int16_t found = first_match();
    if (found < 0) {
        show_failure();
        return Outcome::not_found;
    }
    selected = found;
    return Outcome::found;
}

}  // namespace

std::int16_t destination_search() {
    back_to_menu();
    if (std::exchange(followed_station_due, false)) {
        // The map a followed station ended shows that station's; its search is done.
        return 0;
    }
    if (graphics_active()) {
        if (input[0] != '\0' && input[0] != static_cast<char>(kKeyEscape)) {
            const std::int16_t next = next_match(selected);
            if (next >= 0) {
                selected = next;
                return 1;
            }
        }
        // Nothing to continue: the menu must not wait behind the map.
        closegraph();
        back_to_menu();
    }
    fkey = 0;
    for (;;) {
        set_screen_title("main menu");
        const int key = following_getch();
        if (key == kFollowedStation) {
            return 0;
        }
        if (key == kKeyEscape) {
            quit();
        }
        selected = 0;
        if (key == kKeyEnter) {
            continue;
        }
        Outcome outcome = Outcome::menu;
        if (key == kKeyExtended) {
            switch (getch()) {
                case kScanF1:
                    outcome = search(1, '\0');
                    break;
                case kScanF2:
                    outcome = search(2, '\0');
                    break;
                case kScanF3:
                    outcome = search(3, '\0');
                    break;
                case kScanF4:
                    show_home_station();
                    break;
                case kScanF5:
                    edit_calls();
                    break;
                default:
                    break;
            }
        } else {
            outcome = search(0, static_cast<char>(key));
        }
        if (outcome == Outcome::found) {
            return 0;
        }
        if (outcome == Outcome::menu) {
            back_to_menu();
        }
    }
}
