// Key scripts and the frames the replay tool writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless_display.h"
#include "support/temp_dir.h"

namespace {

using platform::Key;
using platform::parse_key_script;

struct ScriptCase {
    const char* script;
    std::vector<Key> keys;
};

TEST(KeyScript, NamesAndCharacters) {
    const ScriptCase cases[] = {
        {"ab", {Key::plain('a'), Key::plain('b')}},
        {"a b\n", {Key::plain('a'), Key::plain(' '), Key::plain('b')}},
        {"<ESC><ENTER><BS><TAB>", {Key::plain(27), Key::plain(13), Key::plain(8), Key::plain(9)}},
        {"<F1><F5><F10>", {Key::extended(59), Key::extended(63), Key::extended(68)}},
        {"<UP><DOWN><LEFT><RIGHT>",
         {Key::extended(72), Key::extended(80), Key::extended(75), Key::extended(77)}},
        {"<PGUP><PGDN><HOME><END><INS><DEL>",
         {Key::extended(73), Key::extended(81), Key::extended(71), Key::extended(79),
          Key::extended(82), Key::extended(83)}},
        {"<LT>x", {Key::plain('<'), Key::plain('x')}},
        // A '<' that starts no name is itself, and so is everything after it.
        {"<F11>",
         {Key::plain('<'), Key::plain('F'), Key::plain('1'), Key::plain('1'), Key::plain('>')}},
        {"<esc>",
         {Key::plain('<'), Key::plain('e'), Key::plain('s'), Key::plain('c'), Key::plain('>')}},
        {"\r\n\n", {}},
    };
    for (const ScriptCase& c : cases) {
        EXPECT_EQ(parse_key_script(c.script), c.keys) << c.script;
    }
}

TEST(HeadlessFrames, TextAndGraphicsFramesAreNumberedInOrder) {
    testing_support::TempDir dir;
    platform::HeadlessDisplay display({Key::plain('a'), Key::plain('b')}, dir.path().string());
    platform::TextConsole text;
    platform::GraphicsSurface graphics;
    text.write("hello", true);

    display.present(platform::ScreenMode::text, text, graphics);
    EXPECT_EQ(display.wait_key(), Key::plain('a'));
    display.present(platform::ScreenMode::graphics, text, graphics);
    EXPECT_EQ(display.wait_key(), Key::plain('b'));

    EXPECT_EQ(testing_support::read_file(dir.path() / "0001.txt"), text.dump());
    const std::string png = testing_support::read_file(dir.path() / "0002.png");
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "0002.txt"));
}

TEST(HeadlessFramesDeathTest, RunningOutOfKeysWritesTheLastFrameAndExitsWithThree) {
    testing_support::TempDir dir;
    const std::string out = dir.path().string();
    EXPECT_EXIT(
        {
            platform::HeadlessDisplay display({}, out);
            platform::TextConsole text;
            platform::GraphicsSurface graphics;
            display.present(platform::ScreenMode::text, text, graphics);
            display.wait_key();
        },
        ::testing::ExitedWithCode(3), "replay: out of keys");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "0001.txt"));
}

}  // namespace
