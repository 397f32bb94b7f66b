// The callsign search with a country file in the working folder: full callsigns that no
// record begins with show their entity's prefix record; without the file, with a damaged
// one or for text that is no callsign, the search fails exactly as without the fallback.
#include "ui/country_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "db/cty_file.h"
#include "db/match.h"
#include "platform/graphics.h"
#include "platform/model/text_console.h"
#include "platform/screen.h"
#include "support/records.h"
#include "support/scripted_display.h"
#include "support/search_table.h"
#include "support/temp_dir.h"
#include "ui/destination_search.h"
#include "ui/menu.h"
#include "ui/state.h"

namespace {

namespace fs = std::filesystem;
using testing_support::record;

void seed_cty() {
    fs::copy_file(fs::path(TALVOREN_SOURCE_DIR) / "data" / "sources" / "cty.dat", "cty.dat",
                  fs::copy_options::overwrite_existing);
}

// The whole text screen, characters and attributes.
std::array<std::uint8_t, platform::kTextScreenBytes> screen() {
    std::array<std::uint8_t, platform::kTextScreenBytes> now{};
    platform::text_screen().get_text(1, 1, 80, 25, now.data());
    return now;
}

std::string window_row(int row) {
    std::string s;
    for (int c = 9; c <= 71; ++c) {
        s += static_cast<char>(platform::text_screen().at(c, row + 6).ch);
    }
    return s;
}

class CountryFile : public ::testing::Test {
  protected:
    testing_support::ScriptedDisplay& start(const char* keys) {
        return testing_support::start_at_menu(
            keys, {
                      record("DL", "", "", "Germany"),         // 0
                      record("JA", "", "", "Japan"),           // 1
                      record("JA1", "Tokyo", "", "Japan"),     // 2
                      record("JA1XYZ", "Chiba", "", "Japan"),  // 3: a station, after JA1
                      record("KL", "", "", "Alaska"),          // 4
                      record("VP2E", "", "", "Anguilla"),      // 5
                      record("W1", "Boston", "MA", "USA"),     // 6
                  });
    }

    // The screen a search leaves when the keys run out.
    std::array<std::uint8_t, platform::kTextScreenBytes> failed_screen(const char* keys) {
        start(keys);
        EXPECT_THROW(destination_search(), std::runtime_error) << keys;
        return screen();
    }

    testing_support::TempDir dir;
};

struct Found {
    const char* keys;
    std::int16_t selected;
    const char* input;
};

TEST_F(CountryFile, AFullCallsignShowsItsEntitysPrefixRecord) {
    seed_cty();
    const Found cases[] = {
        {"ja1abc<ENTER>", 2, "JA1ABC"},     {"JA5ABC<ENTER>", 1, "JA5ABC"},
        {"KL7/W1AW<ENTER>", 4, "KL7/W1AW"}, {"VP2E/K1ABC<ENTER>", 5, "VP2E/K1ABC"},
        {"dl1abc/p<ENTER>", 0, "DL1ABC/P"}, {"W1XYZ/P<ENTER>", 6, "W1XYZ/P"},
    };
    for (const Found& c : cases) {
        auto& display = start(c.keys);
        EXPECT_EQ(destination_search(), 0) << c.keys;
        EXPECT_EQ(selected, c.selected) << c.keys;
        EXPECT_EQ(fkey, 0);
        // The text stays as typed, so a continued search goes on over it.
        EXPECT_STREQ(input.data(), c.input);
        EXPECT_EQ(display.remaining(), 0u);
    }
}

TEST_F(CountryFile, TheContinuedSearchGoesOnOverTheTypedText) {
    seed_cty();
    start("ja1abc<ENTER>");
    ASSERT_EQ(destination_search(), 0);
    ASSERT_EQ(selected, 2);
    // JA1XYZ follows JA1 but does not begin with JA1ABC: nothing to continue.
    EXPECT_EQ(next_match(selected), -1);
}

TEST_F(CountryFile, WithoutTheFileTheSearchFailsExactlyAsBefore) {
    const auto without = failed_screen("ja1abc<ENTER>");
    EXPECT_EQ(window_row(10).find("JA1ABC"), 27u);
    EXPECT_EQ(window_row(11).find("Sorry, Request Not In Data Base!"), 14u);

    // Put there and taken away again: the next search fails as if it had never been.
    seed_cty();
    start("ja1abc<ENTER>");
    ASSERT_EQ(destination_search(), 0);
    fs::remove("cty.dat");
    EXPECT_EQ(failed_screen("ja1abc<ENTER>"), without);
}

TEST_F(CountryFile, TextThatIsNoCallsignFailsAsBeforeWithTheFileThere) {
    for (const char* keys :
         {"XYZ<ENTER>", "ZZ9<ENTER>", "W2<ENTER>", "HL1ABC<ENTER>", "W1AW/MM<ENTER>"}) {
        fs::remove("cty.dat");
        const auto without = failed_screen(keys);
        seed_cty();
        EXPECT_EQ(failed_screen(keys), without) << keys;
    }
}

TEST_F(CountryFile, WithNoRecordsEveryCallsignFails) {
    seed_cty();
    start("ja1abc<ENTER>");
    records = 0;
    EXPECT_THROW(destination_search(), std::runtime_error);
    EXPECT_EQ(window_row(11).find("Sorry, Request Not In Data Base!"), 14u);
}

TEST_F(CountryFile, ADamagedFileSwitchesTheFallbackOffAndSaysSoOnlyInTheTitle) {
    const auto without = failed_screen("ja1abc<ENTER>");
    const std::string title = platform::screen_title();
    // The shipped file cut in the middle of a prefix list.
    std::string text =
        testing_support::read_file(fs::path(TALVOREN_SOURCE_DIR) / "data" / "sources" / "cty.dat");
    text.resize(text.find("Japan:") + 200);
    testing_support::write_file("cty.dat", text);

    auto& display = start("ja1abc<ENTER>");
    look_for_country_file();
    EXPECT_THROW(destination_search(), std::runtime_error);
    EXPECT_EQ(screen(), without);
    EXPECT_NE(display.title.find("| cty.dat damaged (line "), std::string::npos) << display.title;
    EXPECT_NE(display.title.find("), full callsigns off"), std::string::npos) << display.title;

    // A good copy dropped in its place counts from the next search, and the title is clear.
    seed_cty();
    start("ja1abc<ENTER>");
    EXPECT_EQ(destination_search(), 0);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(platform::screen_title(), title);
}

TEST_F(CountryFile, AMissingFileIsSilentEvenAfterADamagedOne) {
    start("");
    look_for_country_file();
    EXPECT_EQ(platform::screen_title().find("cty"), std::string::npos);
    testing_support::write_file("cty.dat", "Testland:  05:  08:  NA:\n");
    look_for_country_file();
    EXPECT_NE(platform::screen_title().find("cty.dat damaged (line 1)"), std::string::npos);
    fs::remove("cty.dat");
    look_for_country_file();
    EXPECT_EQ(platform::screen_title().find("cty"), std::string::npos);
    // Something by that name that cannot be read as a file.
    fs::create_directory("cty.dat");
    look_for_country_file();
    EXPECT_NE(platform::screen_title().find("cty.dat unreadable, full callsigns off"),
              std::string::npos);
    fs::remove("cty.dat");
    look_for_country_file();
    EXPECT_EQ(platform::screen_title().find("cty"), std::string::npos);
}

TEST_F(CountryFile, AnUnchangedFileIsReadOnce) {
    seed_cty();
    start("ja1abc<ENTER>");
    ASSERT_EQ(destination_search(), 0);
    ASSERT_EQ(selected, 2);
    // Spoiled in place with its size, inode and time kept: no later search reads it again.
    struct stat before {};
    ASSERT_EQ(stat("cty.dat", &before), 0);
    std::string text = testing_support::read_file("cty.dat");
    text[0] = '\0';
    testing_support::write_file("cty.dat", text);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, "cty.dat", times, 0), 0);
    struct stat after {};
    ASSERT_EQ(stat("cty.dat", &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    for (int k = 0; k < 3; ++k) {
        start("ja1abc<ENTER>");
        EXPECT_EQ(destination_search(), 0);
        EXPECT_EQ(selected, 2);
    }
    EXPECT_EQ(platform::screen_title().find("cty.dat damaged"), std::string::npos);
    // A new time is a change: read again, and found damaged.
    const timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "cty.dat", later, 0), 0);
    look_for_country_file();
    EXPECT_NE(platform::screen_title().find("cty.dat damaged (line 1), full callsigns off"),
              std::string::npos);
}

TEST_F(CountryFile, AFileFarLargerThanACountryFileCountsAsDamaged) {
    const auto without = failed_screen("ja1abc<ENTER>");
    // The shipped file and blank lines, one byte past the limit.
    std::string text =
        testing_support::read_file(fs::path(TALVOREN_SOURCE_DIR) / "data" / "sources" / "cty.dat");
    text.resize(static_cast<std::size_t>(kMaxCtyFileBytes) + 1, '\n');
    testing_support::write_file("cty.dat", text);
    EXPECT_EQ(failed_screen("ja1abc<ENTER>"), without);
    EXPECT_NE(platform::screen_title().find("cty.dat damaged (line 1), full callsigns off"),
              std::string::npos)
        << platform::screen_title();
}

}  // namespace
