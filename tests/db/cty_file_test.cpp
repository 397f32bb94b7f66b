// Reading cty.dat from the folder: only a regular file of a country file's size is parsed;
// whatever else lies there by that name is refused at once, never waited on.
#include "db/cty_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string shipped_text() {
    return testing_support::read_file(fs::path(TALVOREN_SOURCE_DIR) / "data" / "sources" /
                                      "cty.dat");
}

struct Lying {
    const char* what;
    std::function<void()> make;  // puts it at cty.dat
    cty_read outcome;
    const char* reason;  // of a damaged one
};

class CtyFile : public ::testing::TestWithParam<Lying> {
  protected:
    testing_support::TempDir dir;
};

TEST_P(CtyFile, IsReadOrRefusedWithoutWaiting) {
    const Lying& c = GetParam();
    c.make();
    // In a child with an alarm, so a read that waits for ever fails the test instead of
    // holding the suite.
    EXPECT_EXIT(
        {
            alarm(20);
            std::optional<CtyTable> table;
            CtyError error{};
            const cty_read outcome = read_cty_file("cty.dat", table, error);
            const bool ok =
                outcome == c.outcome && table.has_value() == (outcome == cty_read::read) &&
                (outcome != cty_read::damaged || (error.line == 1 && error.what == c.reason));
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.what;
}

const Lying kLying[] = {
    {"the shipped file",
     [] {
         fs::copy_file(fs::path(TALVOREN_SOURCE_DIR) / "data" / "sources" / "cty.dat", "cty.dat");
     },
     cty_read::read, ""},
    {"nothing", [] {}, cty_read::missing, ""},
    {"a folder", [] { fs::create_directory("cty.dat"); }, cty_read::unreadable, ""},
    // A FIFO with no writer holds a blocking open for ever.
    {"a FIFO", [] { ASSERT_EQ(mkfifo("cty.dat", 0600), 0); }, cty_read::damaged,
     "not a regular file"},
    {"a device", [] { fs::create_symlink("/dev/zero", "cty.dat"); }, cty_read::damaged,
     "not a regular file"},
};

INSTANTIATE_TEST_SUITE_P(InTheFolder, CtyFile, ::testing::ValuesIn(kLying), [](const auto& info) {
    std::string name = info.param.what;
    for (char& ch : name) {
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
});

TEST(CtyFileSize, AFileOverTheLimitIsDamagedAndOneAtItIsRead) {
    const testing_support::TempDir dir;
    // The shipped file padded with blank lines, which the format skips, to the limit.
    std::string text = shipped_text();
    ASSERT_LT(text.size(), static_cast<std::size_t>(kMaxCtyFileBytes));
    text.resize(static_cast<std::size_t>(kMaxCtyFileBytes), '\n');
    for (const bool over : {false, true}) {
        testing_support::write_file("cty.dat", over ? text + "\n" : text);
        std::optional<CtyTable> table;
        CtyError error{};
        const cty_read outcome = read_cty_file("cty.dat", table, error);
        if (over) {
            EXPECT_EQ(outcome, cty_read::damaged);
            EXPECT_FALSE(table);
            EXPECT_EQ(error.line, 1);
            EXPECT_EQ(error.what, "far larger than a country file");
        } else {
            ASSERT_EQ(outcome, cty_read::read) << error.line << ": " << error.what;
            EXPECT_EQ(table->entities.size(), 346u);
        }
    }
}

}  // namespace
