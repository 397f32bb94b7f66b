// The main menu's callsign search. The city, state and country searches, the home-station
// screen and the editor behind the function keys are not reached from here yet.
#include "ui/destination_search.h"

#include <cctype>
#include <cstring>

#include "platform/console.h"
#include "platform/keys.h"
#include "ui/menu.h"
#include "ui/state.h"

using namespace platform;

namespace {

void back_to_menu() {
    puttext(1, 1, 80, 25, screensaver[1].data());
    window(9, 7, 71, 20);
    gotoxy(33, 7);
}

bool callsign_matches(const locations& record, const char* text) {
    const std::size_t n = std::strlen(text);
    if (n > record.callsign.size()) {
        return false;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const auto a = static_cast<unsigned char>(record.callsign[k]);
        if (a == '\0' || std::toupper(a) != std::toupper(static_cast<unsigned char>(text[k]))) {
            return false;
        }
    }
    return true;
}

void clear_row(int row) {
    gotoxy(1, row);
    clreol();
}

}  // namespace

std::int16_t destination_search() {
    back_to_menu();
    fkey = 0;
    for (;;) {
        const int key = getch();
        if (key == kKeyEscape) {
            quit();
        }
        selected = 0;
        if (key == kKeyEnter) {
            continue;
        }
        if (key == kKeyExtended) {
            getch();
            back_to_menu();
            continue;
        }
        fkey = 0;
        input[0] = static_cast<char>(key);
        input[1] = '\0';
        clear_row(10);
        clear_row(11);
        clear_row(14);
        gotoxy(17, 14);
        textcolor(0);
        cputs(searchtext[22]);
        textcolor(4);
        cputs(searchtext[23]);
        clear_row(7);
        gotoxy(23, 7);
        textcolor(1);
        cputs(searchtext[17]);
        clreol();
        getinput(33, 7, 1);
        if (input[0] == kKeyEscape || input[0] == '\0') {
            back_to_menu();
            continue;
        }
        for (char& c : input) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        for (std::int16_t k = 0; k < records; ++k) {
            if (callsign_matches(destination[k], input.data())) {
                selected = k;
                return 0;
            }
        }
        const int length = static_cast<int>(std::strlen(input.data()));
        clear_row(10);
        gotoxy(31 - length / 2, 10);
        textcolor(0);
        cputs(input.data());
        gotoxy(15, 11);
        textcolor(4);
        cputs(searchtext[21]);
        draw_legend('-');
        clear_row(7);
        gotoxy(23, 7);
        textcolor(1);
        cputs(searchtext[17]);
        clreol();
    }
}
