// The line editor: the write position, not the text length, decides where keys act.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/screen.h"
#include "support/scripted_display.h"
#include "ui/menu.h"
#include "ui/state.h"

namespace {

struct Case {
    const char* name;
    const char* preset;  // text in input before the call
    int position;        // write position handed to getinput
    const char* keys;    // key script
    const char* expected;
};

const Case kCases[] = {
    {"enter_on_empty_field", "", 0, "<ENTER>", ""},
    {"backspace_on_empty_field_stays_empty", "", 0, "<BS><BS>ab<ENTER>", "ab"},
    {"backspace_removes_last", "", 0, "abc<BS><ENTER>", "ab"},
    {"cursor_key_changes_nothing", "", 0, "ab<LEFT>c<ENTER>", "abc"},
    {"function_key_keeps_text", "", 0, "ab<F1><ENTER>", "ab"},
    {"continues_after_first_character", "W", 1, "1AW<ENTER>", "W1AW"},
    {"default_kept_by_enter", "USA", 0, "<ENTER>", "USA"},
    {"first_key_replaces_default", "USA", 0, "M<ENTER>", "M"},
    {"extended_key_clears_default", "USA", 0, "<UP><ENTER>", ""},
    {"backspace_clears_default", "USA", 0, "<BS><ENTER>", ""},
    {"percent_stored_as_typed", "", 0, "5%d<ENTER>", "5%d"},
    {"never_more_than_eighteen", "", 0, "abcdefghijklmnopqrstu<ENTER>", "abcdefghijklmnopqr"},
    {"backspace_after_full_field", "", 0, "abcdefghijklmnopqrstu<BS>z<ENTER>",
     "abcdefghijklmnopqz"},
};

class LineEditor : public ::testing::TestWithParam<Case> {};

TEST_P(LineEditor, EditsInputAtTheWritePosition) {
    const Case& c = GetParam();
    auto& display = testing_support::use_keys(c.keys);
    input.fill('\0');
    std::strcpy(input.data(), c.preset);
    getinput(10, 5, static_cast<std::int16_t>(c.position));
    EXPECT_STREQ(input.data(), c.expected);
    EXPECT_EQ(input[kInputBytes - 1], '\0');
    EXPECT_EQ(display.remaining(), 0u) << "the editor returned before its last key";
}

INSTANTIATE_TEST_SUITE_P(Keys, LineEditor, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineEditorEscape, MarksInputWithEscapeAndLeavesTheRest) {
    testing_support::use_keys("abc<ESC>");
    input.fill('\0');
    getinput(1, 1, 0);
    EXPECT_EQ(input[0], 27);
    EXPECT_STREQ(input.data() + 1, "bc");
}

TEST(LineEditorScreen, DrawsTheFieldInBrownAndClearsToTheRowEnd) {
    testing_support::use_keys("<ENTER>");
    platform::window(9, 7, 71, 20);
    platform::textbackground(7);
    platform::gotoxy(20, 3);
    platform::cputs("xxxxxxxxxxxx");
    input.fill('\0');
    std::strcpy(input.data(), "USA");
    getinput(25, 3, 0);
    const auto& screen = platform::text_screen();
    // Window column 25, row 3 is screen column 33, row 9.
    EXPECT_EQ(screen.at(33, 9).ch, 'U');
    EXPECT_EQ(screen.at(35, 9).ch, 'A');
    EXPECT_EQ(screen.at(33, 9).attr, 0x76);
    EXPECT_EQ(screen.at(36, 9).ch, ' ');  // the old text behind the field is gone
    EXPECT_EQ(screen.at(32, 9).ch, 'x');  // and nothing before it is touched
    EXPECT_EQ(screen.cursor_column(), 36);
    EXPECT_EQ(screen.cursor_shape(), platform::CursorShape::normal);
}

}  // namespace
