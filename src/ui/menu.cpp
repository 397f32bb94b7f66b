#include "ui/menu.h"

#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/keys.h"
#include "ui/state.h"

using namespace platform;

namespace {

// Column that centres a text on the menu window's column 31.
int centred(const char* text) {
    return 31 - static_cast<int>(std::strlen(text)) / 2;
}

void write_at(int column, int row, int color, const char* text) {
    gotoxy(column, row);
    textcolor(color);
    cputs(text);
}

}  // namespace

void draw_legend(char separator) {
    const char sep[2] = {separator, '\0'};
    gotoxy(4, 14);
    for (int k = 0; k < 6; ++k) {
        textcolor(0);
        cputs(searchtext[4 + k]);
        textcolor(5);
        cputs(sep);
        textcolor(6);
        cputs(searchtext[10 + k]);
    }
}

void mk_window() {
    textbackground(1);
    clrscr();
    write_at(1, 1, 3, version);

    window(10, 8, 72, 21);
    textbackground(0);
    clrscr();

    window(9, 7, 71, 20);
    textbackground(7);
    textcolor(0);
    clrscr();

    write_at(centred(searchtext[0]), 2, 0, searchtext[0]);
    write_at(30 - static_cast<int>(std::strlen(searchtext[1])) / 2, 3, 5, searchtext[1]);
    textcolor(0);
    cputs(searchtext[2]);
    write_at(centred(searchtext[3]), 4, 0, searchtext[3]);
    draw_legend('=');
    write_at(centred(searchtext[16]), 6, 1, searchtext[16]);
    gotoxy(1, 7);
    clreol();
    write_at((62 - static_cast<int>(std::strlen(searchtext[17])) - 5) / 2, 7, 1, searchtext[17]);
    clreol();

    gettext(1, 1, 80, 25, screensaver[1].data());
}

void getinput(std::int16_t x, std::int16_t y, std::int16_t i) {
    constexpr int kLast = kInputBytes - 1;  // input[18] always stays the terminator
    int pos = i < 0 ? 0 : (i > kLast ? kLast : i);
    input[kLast] = '\0';
    for (;;) {
        gotoxy(x, y);
        clreol();
        textcolor(6);
        // Literal characters; a stored line feed shows as a blank instead of moving the cursor.
        for (const char* c = input.data(); *c != '\0'; ++c) {
            const char glyph[2] = {*c == '\n' ? ' ' : *c, '\0'};
            cputs(glyph);
        }
        _setcursortype(2);

        const int key = getch();
        if (key == kKeyEscape) {
            input[0] = static_cast<char>(kKeyEscape);
            return;
        }
        if (key == kKeyEnter) {
            return;
        }
        if (key == kKeyExtended) {
            getch();
            input[pos] = '\0';
        } else if (key == kKeyBackspace) {
            if (pos > 0) {
                --pos;
            }
            input[pos] = '\0';
        } else if (pos < kLast) {
            input[pos] = static_cast<char>(key);
            ++pos;
            input[pos] = '\0';
        }
    }
}

namespace {

// Degrees to four decimals (about 10 m) without trailing zeros, one decimal kept: "47.5",
// "123.0", "47.7708".
void write_degrees(double degrees) {
    char text[24];
    std::snprintf(text, sizeof text, "%.4f", degrees);
    char* end = text + std::strlen(text);
    while (end[-1] == '0' && end[-2] != '.') {
        *--end = '\0';
    }
    platform::cputs(text);
}

}  // namespace

void show_degrees(int column, int row, double degrees) {
    platform::gotoxy(column, row);
    platform::clreol();
    platform::textcolor(6);
    write_degrees(degrees);
}

void show_grid_centre(int latitude_column, int latitude_row, int prompt_column,
                      const char* longitude_prompt, double latitude, double longitude) {
    show_degrees(latitude_column, latitude_row, latitude);
    platform::gotoxy(prompt_column, latitude_row + 1);
    platform::clreol();
    platform::textcolor(1);
    platform::cputs(longitude_prompt);
    platform::textcolor(6);
    write_degrees(longitude);
}
