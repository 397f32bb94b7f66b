#include "db/edit_calls.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "db/get_record.h"
#include "db/location_file.h"
#include "db/record_copy.h"
#include "db/sort.h"
#include "platform/colors.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "ui/state.h"

namespace {

constexpr const char* edit_title =
    "  CALL |        CITY      | ST|   COUNTRY   |   LAT  |  LONG   ";
constexpr const char* edit_keys = "    F1-ADD NEW      F2-CHANGE      F3-DELETE      ESC-EXIT     ";
constexpr std::array<const char*, 2> too_many = {"SORRY! Data Base Full.",
                                                 "Press any key to continue."};

constexpr int kRows = kViewRows;
constexpr int kHeaderColor = platform::kYellow, kHeaderBackground = platform::kBrown;
constexpr int kListColor = platform::kBlack, kListBackground = platform::kLightGrey;
constexpr int kHighlightBackground = platform::kGreen;

// Writes a text centred in the 63-column window: column 31 minus half its length.
void put_centred(const char* text, int row) {
    platform::gotoxy(31 - static_cast<int>(std::strlen(text)) / 2, row);
    platform::cputs(text);
}

// A field as a text that ends inside its width, even when a hand-made location.dat left
// out the NUL.
template <std::size_t N>
std::array<char, N> text_of(const std::array<char, N>& field) {
    std::array<char, N> text = field;
    text.back() = '\0';
    return text;
}

// Fills view_table entry k from a record; a slot that holds no record gives an empty line.
void format_entry(int k, int record) {
    auto& line = view_table[k];
    if (record < 0 || record >= records) {
        line[0] = '\0';
        return;
    }
    const locations& r = destination[record];
    std::snprintf(line.data(), line.size(), " %-6s|%-18s| %2s| %-12s| % 7.2f| % 7.2f ",
                  text_of(r.callsign).data(), text_of(r.city).data(), text_of(r.state).data(),
                  text_of(r.country).data(), r.latitude, r.longitude);
}

// Writes view_table entry k at column 1 of a window row. Every line goes out exactly as
// wide as the list window, so the cursor passes the right edge at its end and the scroll
// flag alone decides whether the window scrolls; an empty entry is a blank row.
void write_entry(int k, int row, int background) {
    platform::gotoxy(1, row);
    platform::textbackground(background);
    platform::cprintf("%-63.63s", view_table[k].data());
    platform::textbackground(kListBackground);
}

void write_normal(int row) {
    write_entry(row - 1, row, kListBackground);
}
void write_highlighted(int row) {
    write_entry(row - 1, row, kHighlightBackground);
}

// Formats and draws the page that starts at record first, with one row highlighted.
void show_page(int first, int lit_row) {
    platform::_wscroll = 0;
    for (int k = 0; k < kRows; ++k) {
        format_entry(k, first + k);
        write_normal(k + 1);
    }
    write_highlighted(lit_row);
    platform::_wscroll = 1;
}

void move_down(std::int16_t& highlight) {
    if (selected >= records - 1) {
        return;
    }
    if (highlight != kRows) {
        platform::_wscroll = 0;
        write_normal(highlight);
        ++highlight;
        ++selected;
        write_highlighted(highlight);
        platform::_wscroll = 1;
        return;
    }
    // Only the new bottom row is formatted; the console's own scroll moves the others.
    ++selected;
    std::copy(view_table.begin() + 1, view_table.end(), view_table.begin());
    format_entry(kRows - 1, selected);
    platform::_wscroll = 1;
    write_entry(kRows - 2, kRows, kListBackground);
    platform::_wscroll = 0;
    write_entry(kRows - 1, kRows, kHighlightBackground);
    platform::_wscroll = 1;
}

void move_up(std::int16_t& highlight) {
    if (selected <= 0) {
        return;
    }
    if (highlight != 1) {
        platform::_wscroll = 0;
        write_normal(highlight);
        --selected;
        --highlight;
        write_highlighted(highlight);
        platform::_wscroll = 1;
        return;
    }
    // The write on row 12 scrolls the window up once; the rows that follow put every line
    // back in place, and row 12, blanked by that scroll, is written again at the end.
    --selected;
    platform::_wscroll = 1;
    for (int k = kRows - 1; k >= 1; --k) {
        view_table[k] = view_table[k - 1];
        write_normal(k + 1);
    }
    format_entry(0, selected);
    write_highlighted(1);
    platform::_wscroll = 0;
    write_normal(kRows);
    platform::_wscroll = 1;
}

void page_down(std::int16_t& highlight) {
    if (records == 0) {
        return;
    }
    const int after = selected + 13 - highlight;  // the record after the last visible one
    if (after + kRows < records - 1) {
        show_page(after, 1);
        selected = static_cast<std::int16_t>(after);
        highlight = 1;
        return;
    }
    // The last page; a table shorter than a page starts at record 0.
    const int first = std::max(records - kRows, 0);
    const int last_row = records - first;
    show_page(first, last_row);
    selected = static_cast<std::int16_t>(records - 1);
    highlight = static_cast<std::int16_t>(last_row);
}

void page_up(std::int16_t& highlight) {
    if (records == 0) {
        return;
    }
    const int first = selected - highlight + 1;  // the record on row 1
    const int before = std::max(first - kRows, 0);
    show_page(before, 1);
    selected = static_cast<std::int16_t>(before);
    highlight = 1;
}

void add_record() {
    platform::set_screen_title("add record");
    platform::clrscr();
    platform::textcolor(kListColor);
    put_centred("Add Record to DATABASE", 2);
    platform::textcolor(platform::kRed);  // the colour of the form's first hint
    if (records < kMaxRecords) {
        if (get_record() == 'Y') {
            copy_record(destination[records], destination[kSpareSlot]);
            ++records;
            sort();
        }
        return;
    }
    put_centred(too_many[0], 4);
    put_centred(too_many[1], 6);
    platform::getch();
}

void change_record(std::int16_t highlight) {
    platform::set_screen_title("change record");
    platform::clrscr();
    platform::textcolor(platform::kRed | platform::kBlink);
    put_centred("REPLACE THE FOLLOWING RECORD!!!!", 2);
    platform::textcolor(kListColor);
    write_entry(highlight - 1, 3, kListBackground);
    // An empty table has no record to replace.
    if (get_record() == 'Y' && selected < records) {
        copy_record(destination[selected], destination[kSpareSlot]);
        sort();
    }
}

void delete_record(std::int16_t highlight) {
    platform::set_screen_title("delete record");
    platform::clrscr();
    platform::textcolor(platform::kRed | platform::kBlink);
    put_centred("DELETING THE FOLLOWING RECORD!!!!", 4);
    platform::textcolor(kListColor);
    write_entry(highlight - 1, 6, kListBackground);
    platform::textcolor(platform::kMagenta);
    put_centred("ARE YOU SURE???", 8);
    put_centred("(<Y>es)", 9);
    platform::textcolor(kListColor);
    const int key = platform::getch();
    // On an empty table there is nothing to delete, whatever the answer.
    if ((key != 'Y' && key != 'y') || selected >= records) {
        return;
    }
    // Moving the later records down keeps the callsign order: no sort is needed.
    for (int k = selected; k + 1 < records; ++k) {
        copy_record(destination[k], destination[k + 1]);
    }
    --records;
    write_locations("Can't open LOCATION.DAT file.");
}

}  // namespace

void mk_edit_window() {
    platform::set_screen_title("database editor");
    platform::clrscr();
    platform::_setcursortype(0);
    // On entry the menu window is active and these land on its first and last rows. On a
    // redraw the list window is active: the header falls on its first row, the move to row
    // 14 is ignored, and the page below covers both, so the lines drawn on entry remain.
    platform::textcolor(kHeaderColor);
    platform::textbackground(kHeaderBackground);
    platform::cputs(edit_title);
    platform::_wscroll = 0;
    platform::gotoxy(1, 14);
    platform::cputs(edit_keys);
    platform::_wscroll = 1;

    platform::window(9, 8, 71, 19);
    platform::textcolor(kListColor);
    platform::textbackground(kListBackground);
    selected = 0;
    for (int k = 0; k < kRows; ++k) {
        format_entry(k, k);
    }
    write_entry(0, 1, records > 0 ? kHighlightBackground : kListBackground);
    for (int row = 2; row < kRows; ++row) {
        write_normal(row);
    }
    platform::_wscroll = 0;
    write_normal(kRows);
    platform::_wscroll = 1;
    platform::gotoxy(1, 1);
}

void edit_calls() {
    std::int16_t highlight = 1;
    mk_edit_window();
    for (;;) {
        const int edit_select = platform::getch();
        if (edit_select == platform::kKeyEscape) {
            return;
        }
        if (edit_select != platform::kKeyExtended) {
            continue;
        }
        switch (platform::getch()) {
            case platform::kScanF1:
                add_record();
                break;
            case platform::kScanF2:
                change_record(highlight);
                break;
            case platform::kScanF3:
                delete_record(highlight);
                break;
            case platform::kScanUp:
                move_up(highlight);
                continue;
            case platform::kScanPgUp:
                page_up(highlight);
                continue;
            case platform::kScanDown:
                move_down(highlight);
                continue;
            case platform::kScanPgDn:
                page_down(highlight);
                continue;
            default:
                continue;
        }
        // Every add, change or delete, done or cancelled, starts the list again at the top.
        mk_edit_window();
        highlight = 1;
    }
}
