// The database editor: the scrolling list with its highlight and pages, and the add,
// change and delete screens with what they leave in the table and in location.dat.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/edit_calls.h"
#include "platform/console.h"
#include "platform/model/text_console.h"
#include "platform/screen.h"
#include "support/scripted_display.h"
#include "support/temp_dir.h"
#include "ui/state.h"

namespace {

using platform::TextConsole;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

constexpr std::uint8_t kNormal = 0x70;       // black on light grey
constexpr std::uint8_t kHighlighted = 0x20;  // black on green
constexpr std::uint8_t kHeader = 0x6E;       // yellow on brown
constexpr std::uint8_t kBlinkingRed = 0xF4;  // red, blinking, on light grey
constexpr int kBlankRow = -1;
constexpr int kOtherRow = -2;

// Keeps a copy of the text screen as it stood before every key, so that the screens the
// editor shows on its way (questions, messages) can be checked after the run.
class FrameRecorder : public testing_support::ScriptedDisplay {
  public:
    using ScriptedDisplay::ScriptedDisplay;
    void present(platform::ScreenMode mode, const TextConsole& text,
                 const platform::GraphicsSurface& graphics) override {
        ScriptedDisplay::present(mode, text, graphics);
        frames.push_back(text);
    }
    std::vector<TextConsole> frames;
};

FrameRecorder& record_keys(std::string_view script) {
    testing_support::use_keys("");  // fresh screens and scroll flag
    auto display = std::make_unique<FrameRecorder>(platform::parse_key_script(script));
    FrameRecorder& ref = *display;
    platform::use_display(std::move(display));
    return ref;
}

// The 63 characters of a screen row inside the menu window (columns 9 to 71).
std::string row_text(const TextConsole& screen, int screen_row) {
    std::string text;
    for (int column = 9; column <= 71; ++column) {
        text += static_cast<char>(screen.at(column, screen_row).ch);
    }
    return text;
}

// The attribute of a whole row, or 0 when its cells differ.
std::uint8_t row_attr(const TextConsole& screen, int screen_row) {
    const std::uint8_t attr = screen.at(9, screen_row).attr;
    for (int column = 10; column <= 71; ++column) {
        if (screen.at(column, screen_row).attr != attr) {
            return 0;
        }
    }
    return attr;
}

std::string callsign_of(int k) {
    std::array<char, 8> call{};
    std::snprintf(call.data(), call.size(), "W%03d", k);
    return call.data();
}

// A table of n records W000, W001, ... in callsign order, zero behind every NUL.
void fill_table(int n) {
    std::memset(destination.data(), 0, sizeof(locations) * kTableSlots);
    for (int k = 0; k < n; ++k) {
        locations& r = destination[k];
        std::strcpy(r.callsign.data(), callsign_of(k).c_str());
        std::snprintf(r.city.data(), r.city.size(), "City %d", k);
        std::strcpy(r.state.data(), "WA");
        std::strcpy(r.country.data(), "USA");
        r.latitude = 15.25 - k;
        r.longitude = 100.5 + k;
    }
    records = static_cast<std::int16_t>(n);
}

std::string table_bytes(int from, int to) {
    return std::string(reinterpret_cast<const char*>(&destination[from]),
                       sizeof(locations) * static_cast<std::size_t>(to - from));
}

// Which record each list row shows (k for callsign W0kk, kBlankRow for a blank row,
// kOtherRow for anything else), and which row carries the highlight (0 when none does).
struct ListView {
    std::vector<int> records_on_rows;
    int lit_row = 0;
    bool rows_well_colored = true;  // one highlight at most, every other row normal
};

ListView list_view(const TextConsole& screen) {
    ListView view;
    int lit = 0;
    for (int row = 1; row <= 12; ++row) {
        const std::string text = row_text(screen, row + 7);
        int record = kOtherRow;
        int number = 0;
        if (text == std::string(63, ' ')) {
            record = kBlankRow;
        } else if (std::sscanf(text.c_str(), " W%3d  |", &number) == 1) {
            record = number;
        }
        view.records_on_rows.push_back(record);
        const std::uint8_t attr = row_attr(screen, row + 7);
        if (attr == kHighlighted) {
            ++lit;
            view.lit_row = row;
        } else if (attr != kNormal) {
            view.rows_well_colored = false;
        }
    }
    view.rows_well_colored = view.rows_well_colored && lit <= 1;
    return view;
}

std::vector<int> rows_from(int first, int count) {
    std::vector<int> rows;
    for (int k = 0; k < 12; ++k) {
        rows.push_back(first + k < count ? first + k : kBlankRow);
    }
    return rows;
}

// Runs the editor inside the menu window, as the main menu calls it, and returns the
// display with every screen it showed.
FrameRecorder& run_editor(std::string_view script) {
    FrameRecorder& display = record_keys(script);
    platform::window(9, 7, 71, 20);
    platform::textbackground(7);
    platform::clrscr();
    edit_calls();
    return display;
}

std::string repeat(std::string_view key, int times) {
    std::string keys;
    for (int k = 0; k < times; ++k) {
        keys += key;
    }
    return keys;
}

class EditCallsTest : public ::testing::Test {
  protected:
    TempDir dir;
};

TEST_F(EditCallsTest, OpensOnTheFirstPageWithHeaderKeyLineAndRowOneHighlighted) {
    fill_table(30);
    selected = 17;
    FrameRecorder& display = run_editor("<ESC>");
    const TextConsole& shown = display.frames.at(0);

    EXPECT_EQ(row_text(shown, 7),
              "  CALL |        CITY      | ST|   COUNTRY   |   LAT  |  LONG   ");
    EXPECT_EQ(row_attr(shown, 7), kHeader);
    EXPECT_EQ(row_text(shown, 20),
              "    F1-ADD NEW      F2-CHANGE      F3-DELETE      ESC-EXIT     ");
    EXPECT_EQ(row_attr(shown, 20), kHeader);
    EXPECT_EQ(row_text(shown, 8),
              " W000  |City 0            | WA| USA         |   15.25|  100.50 ");
    EXPECT_EQ(row_text(shown, 19),
              " W011  |City 11           | WA| USA         |    4.25|  111.50 ");
    EXPECT_EQ(shown.cursor_shape(), platform::CursorShape::hidden);

    const ListView view = list_view(shown);
    EXPECT_EQ(view.records_on_rows, rows_from(0, 30));
    EXPECT_EQ(view.lit_row, 1);
    EXPECT_TRUE(view.rows_well_colored);
    EXPECT_EQ(selected, 0);

    // The caller gets the list window back, black on light grey.
    const TextConsole& after = platform::text_screen();
    EXPECT_EQ(after.window_left(), 9);
    EXPECT_EQ(after.window_top(), 8);
    EXPECT_EQ(after.window_right(), 71);
    EXPECT_EQ(after.window_bottom(), 19);
    EXPECT_EQ(after.attribute(), kNormal);
}

TEST_F(EditCallsTest, SouthernAndEasternCoordinatesShowTheirMinusSign) {
    fill_table(1);
    std::strcpy(destination[0].callsign.data(), "VK2ABC");
    std::strcpy(destination[0].city.data(), "Sydney Harbour Bay");
    std::strcpy(destination[0].state.data(), "");
    std::strcpy(destination[0].country.data(), "Australia");
    destination[0].latitude = -33.868;
    destination[0].longitude = -151.209;
    FrameRecorder& display = run_editor("<ESC>");
    EXPECT_EQ(row_text(display.frames.at(0), 8),
              " VK2ABC|Sydney Harbour Bay|   | Australia   |  -33.87| -151.21 ");
}

struct MoveCase {
    const char* name;
    int records;
    std::string keys;
    int first;  // record on row 1
    int lit_row;
    int selected;
};

// With 30 records: 18 on the last page, which starts at record 18.
const MoveCase kMoveCases[] = {
    {"down_within_page", 30, "<DOWN><DOWN><DOWN>", 0, 4, 3},
    {"down_to_row_12", 30, repeat("<DOWN>", 11), 0, 12, 11},
    {"down_past_row_12_scrolls", 30, repeat("<DOWN>", 12), 1, 12, 12},
    {"down_scrolls_twice", 30, repeat("<DOWN>", 13), 2, 12, 13},
    {"up_within_page_after_scroll", 30, repeat("<DOWN>", 12) + "<UP>", 1, 11, 11},
    {"up_at_row_1_scrolls_back", 30, repeat("<DOWN>", 13) + repeat("<UP>", 12), 1, 1, 1},
    {"up_scrolls_back_to_top", 30, repeat("<DOWN>", 13) + repeat("<UP>", 13), 0, 1, 0},
    {"up_on_record_0", 30, "<UP><UP>", 0, 1, 0},
    {"down_to_last_record", 30, repeat("<DOWN>", 29), 18, 12, 29},
    {"down_on_last_record", 30, repeat("<DOWN>", 32), 18, 12, 29},
    {"other_keys_ignored", 30, "<DOWN>x<ENTER><F4><F5><LEFT><HOME>7", 0, 2, 1},
    {"pgdn_14_remaining_next_page", 30, repeat("<DOWN>", 15) + "<PGDN>", 16, 1, 16},
    {"pgdn_13_remaining_last_page", 30, repeat("<DOWN>", 16) + "<PGDN>", 18, 12, 29},
    {"pgdn_12_remaining_last_page", 30, repeat("<DOWN>", 17) + "<PGDN>", 18, 12, 29},
    {"pgdn_from_first_page", 30, "<PGDN>", 12, 1, 12},
    {"pgdn_counts_from_the_page_not_the_highlight", 30, "<DOWN><DOWN><PGDN>", 12, 1, 12},
    {"pgdn_then_last_page", 30, "<PGDN><PGDN>", 18, 12, 29},
    {"pgdn_on_last_page_keeps_it", 30, "<PGDN><PGDN><UP><UP><PGDN>", 18, 12, 29},
    {"pgup_from_record_13", 30, repeat("<DOWN>", 24) + "<PGUP>", 1, 1, 1},
    {"pgup_from_last_page", 30, "<PGDN><PGDN><UP><PGUP>", 6, 1, 6},
    {"pgup_from_record_12_first_page", 30, "<PGDN><DOWN><DOWN><PGUP>", 0, 1, 0},
    {"pgup_on_first_page", 30, "<DOWN><DOWN><DOWN><PGUP>", 0, 1, 0},
    {"pgdn_with_exactly_12_records", 12, "<PGDN>", 0, 12, 11},
    {"pgdn_with_13_records", 13, "<PGDN>", 1, 12, 12},
    {"pgdn_with_26_records", 26, "<PGDN>", 12, 1, 12},
    {"pgdn_with_25_records", 25, "<PGDN>", 13, 12, 24},
};

class EditCallsMove : public ::testing::TestWithParam<MoveCase> {
  protected:
    TempDir dir;
};

TEST_P(EditCallsMove, ShowsTheRightPageAndHighlight) {
    const MoveCase& c = GetParam();
    fill_table(c.records);
    FrameRecorder& display = run_editor(c.keys + "<ESC>");
    const ListView view = list_view(display.frames.back());
    EXPECT_EQ(view.records_on_rows, rows_from(c.first, c.records));
    EXPECT_EQ(view.lit_row, c.lit_row);
    EXPECT_TRUE(view.rows_well_colored);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(records, c.records);
}

INSTANTIATE_TEST_SUITE_P(Keys, EditCallsMove, ::testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditCallsTest, EveryStepOfALongWalkShowsAConsistentList) {
    // After each key the screen must agree with selected: the highlighted row shows record
    // selected, and the rows above and below follow it one by one.
    fill_table(30);
    const std::string keys = repeat("<DOWN>", 20) + "<PGUP>" + repeat("<UP>", 3) + "<PGDN>" +
                             repeat("<UP>", 14) + "<PGDN><PGDN>" + repeat("<UP>", 15) + "<PGUP>";
    FrameRecorder& display = run_editor(keys + "<ESC>");
    ASSERT_GE(display.frames.size(), 2u);
    for (std::size_t f = 0; f < display.frames.size(); ++f) {
        const ListView view = list_view(display.frames[f]);
        ASSERT_NE(view.lit_row, 0) << "frame " << f;
        const int first = view.records_on_rows[0];
        EXPECT_EQ(view.records_on_rows, rows_from(first, 30)) << "frame " << f;
        EXPECT_TRUE(view.rows_well_colored) << "frame " << f;
        EXPECT_GE(first, 0);
        EXPECT_LE(first, 18);
    }
}

struct ShortTableCase {
    const char* name;
    int records;
    std::string keys;
    int lit_row;
    int selected;
};

const ShortTableCase kShortTableCases[] = {
    {"on_entry", 3, "", 1, 0},
    {"down_stops_at_last_record", 3, repeat("<DOWN>", 5), 3, 2},
    {"pgdn_highlights_last_record", 3, "<PGDN>", 3, 2},
    {"pgdn_twice", 3, "<PGDN><PGDN>", 3, 2},
    {"pgup_from_last_record", 3, "<PGDN><PGUP>", 1, 0},
    {"up_after_pgdn", 3, "<PGDN><UP>", 2, 1},
    {"single_record_every_key", 1, "<DOWN><PGDN><UP><PGUP><DOWN>", 1, 0},
    {"eleven_records_pgdn", 11, "<PGDN>", 11, 10},
    {"empty_table_every_key", 0, "<DOWN><PGDN><UP><PGUP><DOWN><PGDN>", 0, 0},
};

class EditCallsShortTable : public ::testing::TestWithParam<ShortTableCase> {
  protected:
    TempDir dir;
};

TEST_P(EditCallsShortTable, ShowsBlankRowsAndKeepsTheHighlightOnTheRecords) {
    const ShortTableCase& c = GetParam();
    fill_table(c.records);
    // Stale copies behind the last record must never show.
    std::strcpy(destination[c.records].callsign.data(), "STALE");
    FrameRecorder& display = run_editor(c.keys + "<ESC>");
    const TextConsole& shown = display.frames.back();
    const ListView view = list_view(shown);
    EXPECT_EQ(view.records_on_rows, rows_from(0, c.records));
    EXPECT_EQ(view.lit_row, c.lit_row);
    EXPECT_TRUE(view.rows_well_colored);
    for (int row = c.records + 1; row <= 12; ++row) {
        EXPECT_EQ(row_attr(shown, row + 7), kNormal) << "row " << row;
    }
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(records, c.records);
}

INSTANTIATE_TEST_SUITE_P(Keys, EditCallsShortTable, ::testing::ValuesIn(kShortTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The form's keys for a record outside the USA, so that no state is asked.
std::string form_keys(const char* call, const char* city, const char* country, const char* lat,
                      const char* lon) {
    return std::string(call) + "<ENTER>" + city + "<ENTER>" + country + "<ENTER>" + lat +
           "<ENTER>" + lon + "<ENTER>Y";
}

TEST_F(EditCallsTest, AddingToAlmostFullTableSortsAndRewritesThenTheTableIsFull) {
    fill_table(699);
    const std::string keys =
        "<PGDN><F1>" + form_keys("aa1a", "Paris", "France", "48.85", "-2.35") + "<F1>x<ESC>";
    FrameRecorder& display = run_editor(keys);

    ASSERT_EQ(records, 700);
    EXPECT_STREQ(destination[0].callsign.data(), "AA1A");
    EXPECT_STREQ(destination[0].city.data(), "Paris");
    EXPECT_STREQ(destination[0].state.data(), "");
    EXPECT_STREQ(destination[0].country.data(), "France");
    EXPECT_DOUBLE_EQ(destination[0].latitude, 48.85);
    EXPECT_DOUBLE_EQ(destination[0].longitude, -2.35);
    for (int k = 1; k < 700; ++k) {
        ASSERT_EQ(destination[k].callsign.data(), callsign_of(k - 1)) << k;
    }
    EXPECT_EQ(read_file("location.dat"), table_bytes(0, 700));

    // The add screen's heading, before the form's first key.
    const TextConsole& add_screen = display.frames.at(2);
    EXPECT_EQ(row_text(add_screen, 9).substr(19, 22), "Add Record to DATABASE");
    EXPECT_EQ(add_screen.at(28, 9).attr, 0x70);

    // The list starts again at the top of the sorted table.
    const std::size_t after_add = display.frames.size() - 3;
    const TextConsole& list = display.frames.at(after_add);
    EXPECT_EQ(row_text(list, 8), " AA1A  |Paris             |   | France      |   48.85|   -2.35 ");
    EXPECT_EQ(row_attr(list, 8), kHighlighted);
    EXPECT_EQ(row_text(list, 9).substr(0, 8), " W000  |");
    EXPECT_EQ(row_attr(list, 9), kNormal);

    // The next F1 finds the table full: the message, one key, and nothing changes.
    const TextConsole& full = display.frames.at(display.frames.size() - 2);
    EXPECT_EQ(row_text(full, 11),
              std::string(19, ' ') + "SORRY! Data Base Full." + std::string(22, ' '));
    EXPECT_EQ(row_text(full, 13),
              std::string(17, ' ') + "Press any key to continue." + std::string(20, ' '));
    EXPECT_EQ(full.at(28, 11).attr, 0x74);
    EXPECT_EQ(full.at(26, 13).attr, 0x74);
    EXPECT_EQ(records, 700);
    EXPECT_EQ(selected, 0);
}

TEST_F(EditCallsTest, ChangeReplacesTheHighlightedRecordAndSorts) {
    fill_table(30);
    FrameRecorder& display = run_editor(
        "<DOWN><DOWN><F2>" + form_keys("A1", "Oslo", "Norway", "59.9", "-10.75") + "<ESC>");

    const TextConsole& question = display.frames.at(3);
    EXPECT_EQ(row_text(question, 9).substr(14, 32), "REPLACE THE FOLLOWING RECORD!!!!");
    EXPECT_EQ(question.at(23, 9).attr, kBlinkingRed);
    EXPECT_EQ(row_text(question, 10),
              " W002  |City 2            | WA| USA         |   13.25|  102.50 ");

    ASSERT_EQ(records, 30);
    EXPECT_STREQ(destination[0].callsign.data(), "A1");
    EXPECT_STREQ(destination[0].country.data(), "Norway");
    EXPECT_STREQ(destination[1].callsign.data(), "W000");
    EXPECT_STREQ(destination[2].callsign.data(), "W001");
    EXPECT_STREQ(destination[3].callsign.data(), "W003");
    EXPECT_EQ(read_file("location.dat"), table_bytes(0, 30));

    // The redrawn list keeps the header and key lines drawn on entry.
    const TextConsole& list = display.frames.back();
    EXPECT_EQ(list_view(list).lit_row, 1);
    EXPECT_EQ(row_text(list, 7), row_text(display.frames.at(0), 7));
    EXPECT_EQ(row_attr(list, 7), kHeader);
    EXPECT_EQ(row_text(list, 20), row_text(display.frames.at(0), 20));
    EXPECT_EQ(row_attr(list, 20), kHeader);
    EXPECT_EQ(row_text(list, 8).substr(0, 8), " A1    |");
    EXPECT_EQ(selected, 0);
}

TEST_F(EditCallsTest, ChangeLeftThroughEscapeChangesNothingAndRestartsAtTheTop) {
    fill_table(30);
    write_file("location.dat", "untouched");
    const std::string before = table_bytes(0, 30);
    FrameRecorder& display = run_editor(repeat("<DOWN>", 14) + "<F2><ESC><ESC>");

    EXPECT_EQ(table_bytes(0, 30), before);
    EXPECT_EQ(records, 30);
    EXPECT_EQ(read_file("location.dat"), "untouched");
    const ListView view = list_view(display.frames.back());
    EXPECT_EQ(view.records_on_rows, rows_from(0, 30));
    EXPECT_EQ(view.lit_row, 1);
    EXPECT_EQ(selected, 0);
}

struct DeleteCase {
    const char* name;
    int records;
    int moves_down;
    const char* answer;
};

const DeleteCase kKeepCases[] = {
    {"n", 30, 2, "N"},
    {"lower_n", 30, 2, "n"},
    {"enter", 30, 0, "<ENTER>"},
    {"function_key", 30, 5, "<F1>"},
    {"cursor_key", 30, 13, "<DOWN>"},
    {"escape", 3, 1, "<ESC>"},
};

class EditCallsDeleteKept : public ::testing::TestWithParam<DeleteCase> {
  protected:
    TempDir dir;
};

TEST_P(EditCallsDeleteKept, AnyAnswerButYesKeepsTheRecord) {
    const DeleteCase& c = GetParam();
    fill_table(c.records);
    write_file("location.dat", "untouched");
    const std::string before = table_bytes(0, c.records);
    FrameRecorder& display =
        run_editor(repeat("<DOWN>", c.moves_down) + "<F3>" + c.answer + "<ESC>");

    EXPECT_EQ(records, c.records);
    EXPECT_EQ(table_bytes(0, c.records), before);
    EXPECT_EQ(read_file("location.dat"), "untouched");
    const ListView view = list_view(display.frames.back());
    EXPECT_EQ(view.records_on_rows, rows_from(0, c.records));
    EXPECT_EQ(view.lit_row, 1);
    EXPECT_EQ(selected, 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, EditCallsDeleteKept, ::testing::ValuesIn(kKeepCases),
                         [](const auto& info) { return std::string(info.param.name); });

const DeleteCase kDeleteCases[] = {
    {"first_record", 30, 0, "Y"},         {"after_scroll_lower_y", 30, 14, "y"},
    {"last_record", 30, 29, "Y"},         {"only_record", 1, 0, "Y"},
    {"last_of_a_short_table", 3, 2, "y"},
};

class EditCallsDelete : public ::testing::TestWithParam<DeleteCase> {
  protected:
    TempDir dir;
};

TEST_P(EditCallsDelete, YesRemovesTheHighlightedRecordAndRewritesTheFile) {
    const DeleteCase& c = GetParam();
    fill_table(c.records);
    const int gone = c.moves_down;
    const std::string expected =
        table_bytes(0, gone) + table_bytes(gone + 1, c.records);  // zero behind every NUL
    FrameRecorder& display = run_editor(repeat("<DOWN>", gone) + "<F3>" + c.answer + "<ESC>");

    ASSERT_EQ(records, c.records - 1);
    EXPECT_EQ(table_bytes(0, records), expected);
    EXPECT_EQ(read_file("location.dat"), expected);

    const TextConsole& question = display.frames.at(static_cast<std::size_t>(gone) + 1);
    EXPECT_EQ(row_text(question, 11).substr(14, 33), "DELETING THE FOLLOWING RECORD!!!!");
    EXPECT_EQ(question.at(23, 11).attr, kBlinkingRed);
    EXPECT_EQ(row_text(question, 13).substr(0, 8), " " + callsign_of(gone) + "  |");
    EXPECT_EQ(row_attr(question, 13), kNormal);
    EXPECT_EQ(row_text(question, 15).substr(23, 15), "ARE YOU SURE???");
    EXPECT_EQ(row_text(question, 16).substr(27, 7), "(<Y>es)");
    EXPECT_EQ(question.at(32, 15).attr, 0x75);

    // The list shows the remaining records from the top, the later ones moved up a place.
    std::vector<int> remaining = rows_from(0, records);
    for (int& number : remaining) {
        number += number >= gone ? 1 : 0;
    }
    const ListView view = list_view(display.frames.back());
    EXPECT_EQ(view.records_on_rows, remaining);
    EXPECT_EQ(view.lit_row, records > 0 ? 1 : 0);
    EXPECT_EQ(selected, 0);
}

INSTANTIATE_TEST_SUITE_P(Records, EditCallsDelete, ::testing::ValuesIn(kDeleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditCallsTest, DeleteOnAnEmptyTableLeavesItEmpty) {
    fill_table(0);
    FrameRecorder& display = run_editor("<F3>Y<F3>y<ESC>");
    EXPECT_EQ(records, 0);
    EXPECT_FALSE(std::filesystem::exists("location.dat"));
    EXPECT_EQ(list_view(display.frames.back()).records_on_rows, rows_from(0, 0));
}

}  // namespace
