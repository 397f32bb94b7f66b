// The map picture cached in map.grf: saved in eight strips, painted back on dark grey, and
// the program's end when the file cannot be written or read.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "map/map_screen.h"
#include "platform/colors.h"
#include "platform/graphics.h"
#include "platform/model/graphics_surface.h"
#include "platform/screen.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "ui/state.h"

namespace {

using testing_support::folder_entries;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kStripStep = 59;         // 479 / 8
constexpr std::size_t kBlock = 38404;  // one 640 x 60 strip
constexpr int kLastStoredRow = 472;    // 8 x 59
using platform::kDarkGrey;

constexpr const char* kOpenFailure = "\"Get_map\" Can't open map.grf file.\n";
constexpr const char* kReadFailure = "\"Get_map\" Error while reading map graphics.\n";
constexpr const char* kSaveOpenFailure = "\"Save_map\" Can't open map.grf file\n";
constexpr const char* kSaveFailure = "\"Save_map\" Error saving map graphics.\n";

platform::GraphicsSurface& screen() {
    return platform::graphics_screen();
}

void fill_screen(int colour) {
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            screen().put_pixel(px, py, colour);
        }
    }
}

// Every row differs from its neighbours and all 16 colours occur, colour 0 among them.
int pattern(int px, int py) {
    return (px / 5 + py * 3) % 16;
}

void draw_pattern() {
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            screen().put_pixel(px, py, pattern(px, py));
        }
    }
}

std::string capture_strip(int strip) {
    std::string bytes(kBlock, '\0');
    platform::getimage(0, kStripStep * strip, kWidth - 1, kStripStep * (strip + 1), bytes.data());
    return bytes;
}

// A map.grf whose block i is a strip of colour i + 1, so that each row tells which block
// painted it last.
std::string numbered_map_file() {
    std::string file;
    for (int strip = 0; strip < 8; ++strip) {
        fill_screen(strip + 1);
        file += capture_strip(strip);
    }
    return file;
}

// The colour a row shows after the first `blocks` blocks of numbered_map_file were pasted
// over a cleared surface: a shared row belongs to the later strip.
int numbered_row_color(int row, int blocks) {
    if (blocks == 0 || row > kStripStep * blocks) {
        return 0;
    }
    return std::min(row / kStripStep, blocks - 1) + 1;
}

::testing::AssertionResult rows_show_numbered_blocks(const std::vector<std::uint8_t>& pixels,
                                                     int blocks) {
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const int got = pixels[static_cast<std::size_t>(py * kWidth + px)];
            if (got != numbered_row_color(py, blocks)) {
                return ::testing::AssertionFailure()
                       << "pixel (" << px << ", " << py << ") is " << got << ", expected "
                       << numbered_row_color(py, blocks) << " after " << blocks << " blocks";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::uint8_t> screen_pixels() {
    return {screen().pixels(), screen().pixels() + kWidth * kHeight};
}

// In the child of a death test: what quit prints goes to quit.txt in the test's folder.
void send_quit_message_to_file() {
    if (std::freopen("quit.txt", "w", stdout) == nullptr) {
        std::abort();
    }
}

// In the child of a death test: the surface as the program leaves it, background first,
// goes to surface.bin when the process ends.
void keep_surface_at_exit() {
    screen();  // made before the handler is registered, so it is still there when it runs
    std::atexit([] {
        std::FILE* file = std::fopen("surface.bin", "wb");
        std::fputc(screen().background(), file);
        std::fwrite(screen().pixels(), 1, kWidth * kHeight, file);
        std::fclose(file);
    });
}

struct SurfaceAtExit {
    int background = -1;
    std::vector<std::uint8_t> pixels;
};

SurfaceAtExit surface_at_exit() {
    const std::string bytes = read_file("surface.bin");
    if (bytes.size() != 1 + kWidth * kHeight) {
        ADD_FAILURE() << "surface.bin holds " << bytes.size() << " bytes";
        return {};
    }
    return {static_cast<unsigned char>(bytes[0]), {bytes.begin() + 1, bytes.end()}};
}

// Paints the map from map.grf in the child of a death test, which must end through quit;
// returns what quit said. The surface it left is then in surface_at_exit().
std::string get_map_until_quit() {
    EXPECT_EXIT(
        {
            send_quit_message_to_file();
            keep_surface_at_exit();
            get_map();
        },
        ::testing::ExitedWithCode(0), "");
    return read_file("quit.txt");
}

class MapCache : public ::testing::Test {
  protected:
    void SetUp() override { screen().reset(); }
    TempDir dir_;
};
using MapCacheDeathTest = MapCache;

// ---- saving and painting back ----

TEST_F(MapCache, PaintedMapMatchesTheSavedOneOnDarkGrey) {
    draw_pattern();
    save_map();
    screen().reset();
    fill_screen(5);
    get_map();

    EXPECT_EQ(screen().background(), kDarkGrey);
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const bool stored = py <= kLastStoredRow;
            const int expected = stored ? pattern(px, py) : 0;
            ASSERT_EQ(screen().get_pixel(px, py), expected) << px << ", " << py;
            // Colour 0 of the picture and the rows below it show as the background.
            ASSERT_EQ(screen().shown_color(px, py), expected == 0 ? kDarkGrey : expected)
                << px << ", " << py;
        }
    }
}

TEST_F(MapCache, FileHoldsTheEightStripCapturesAndNothingElse) {
    ASSERT_EQ(platform::imagesize(0, 0, kWidth - 1, kStripStep), kBlock);
    draw_pattern();
    save_map();
    const std::string file = read_file("map.grf");
    ASSERT_EQ(file.size(), 8 * kBlock);
    for (int strip = 0; strip < 8; ++strip) {
        EXPECT_TRUE(file.compare(strip * kBlock, kBlock, capture_strip(strip)) == 0)
            << "block " << strip;
    }
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"map.grf"});
}

TEST_F(MapCache, SaveReplacesALongerFileAndLeavesOtherFilesAlone) {
    write_file("map.grf", std::string(10 * kBlock, 'x'));
    // The name earlier versions wrote the new picture to is no longer touched.
    write_file("map.grf.tmp", std::string(9 * kBlock, 'y'));
    draw_pattern();
    save_map();
    const std::string file = read_file("map.grf");
    ASSERT_EQ(file.size(), 8 * kBlock);
    EXPECT_TRUE(file.compare(7 * kBlock, kBlock, capture_strip(7)) == 0);
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"map.grf", "map.grf.tmp"}));
    EXPECT_EQ(read_file("map.grf.tmp"), std::string(9 * kBlock, 'y'));
}

TEST_F(MapCache, SharedRowsComeFromTheLaterStripAndBytesAfterEightBlocksAreIgnored) {
    for (const std::size_t extra : {std::size_t{0}, std::size_t{1}, kBlock + 5000}) {
        SCOPED_TRACE(extra);
        write_file("map.grf", numbered_map_file() + std::string(extra, '\xFF'));
        fill_screen(5);
        get_map();
        EXPECT_TRUE(rows_show_numbered_blocks(screen_pixels(), 8));
        EXPECT_EQ(screen().background(), kDarkGrey);
    }
}

// ---- painting from a missing or damaged file ----

TEST_F(MapCacheDeathTest, MissingFileEndsTheProgramBeforeTheSurfaceIsTouched) {
    fill_screen(5);
    EXPECT_EQ(get_map_until_quit(), kOpenFailure);
    const SurfaceAtExit left = surface_at_exit();
    EXPECT_EQ(left.background, 0);
    EXPECT_EQ(left.pixels, std::vector<std::uint8_t>(kWidth * kHeight, 5));
}

TEST_F(MapCacheDeathTest, ShortFilePaintsItsWholeBlocksThenEndsTheProgram) {
    const std::string full = numbered_map_file();
    for (const std::size_t bytes :
         {std::size_t{0}, std::size_t{100}, 3 * kBlock + 1000, 8 * kBlock - 1}) {
        SCOPED_TRACE(bytes);
        write_file("map.grf", full.substr(0, bytes));
        fill_screen(5);
        EXPECT_EQ(get_map_until_quit(), kReadFailure);
        const SurfaceAtExit left = surface_at_exit();
        EXPECT_EQ(left.background, kDarkGrey);
        EXPECT_TRUE(rows_show_numbered_blocks(left.pixels, static_cast<int>(bytes / kBlock)));
    }
}

TEST_F(MapCacheDeathTest, BlockThatIsNoStripCaptureIsAReadFailure) {
    // Block 2 claims a far larger picture; pasting it would read past the strip buffer.
    std::string file = numbered_map_file();
    file.replace(2 * kBlock, 4, "\xFF\xFF\xFF\xFF");
    write_file("map.grf", file);
    EXPECT_EQ(get_map_until_quit(), kReadFailure);
    EXPECT_TRUE(rows_show_numbered_blocks(surface_at_exit().pixels, 2));
}

// ---- saving that fails ----

// In the child of a death test: writes past `bytes` into any file fail, for root as well.
void limit_file_size(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not the end of the process
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::abort();
    }
}

const std::string kOldMap = "the map of the previous home station";

TEST_F(MapCacheDeathTest, FileThatCannotBeOpenedForWritingEndsTheProgramAndKeepsTheOldMap) {
    write_file("map.grf", kOldMap);
    std::filesystem::permissions("map.grf", std::filesystem::perms::owner_read |
                                                std::filesystem::perms::group_read |
                                                std::filesystem::perms::others_read);
    testing_support::open_folder_to_everyone();
    draw_pattern();
    EXPECT_EXIT(
        {
            send_quit_message_to_file();
            testing_support::drop_privileges();
            save_map();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file("quit.txt"), kSaveOpenFailure);
    EXPECT_EQ(read_file("map.grf"), kOldMap);
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"map.grf", "quit.txt"}));
}

TEST_F(MapCacheDeathTest, FailingWriteEndsTheProgramWithTheWholeBlocksSavedInPlaceOfTheOldMap) {
    // The home station is stored before the map is saved: a map of the old centre must not
    // stay beside it. The blocks saved so far replace it, as a plain rewrite leaves them.
    draw_pattern();
    // The smallest limit still lets quit.txt through.
    for (const rlim_t limit : {rlim_t{100}, rlim_t{3 * kBlock + 100}, rlim_t{8 * kBlock - 1}}) {
        SCOPED_TRACE(limit);
        write_file("map.grf", kOldMap);
        EXPECT_EXIT(
            {
                send_quit_message_to_file();
                limit_file_size(limit);
                save_map();
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(read_file("quit.txt"), kSaveFailure);
        const std::string file = read_file("map.grf");
        ASSERT_EQ(file.size(), limit / kBlock * kBlock);
        for (std::size_t strip = 0; strip < limit / kBlock; ++strip) {
            EXPECT_TRUE(
                file.compare(strip * kBlock, kBlock, capture_strip(static_cast<int>(strip))) == 0)
                << "block " << strip;
        }
        EXPECT_EQ(folder_entries(), (std::vector<std::string>{"map.grf", "quit.txt"}));
    }
}

TEST_F(MapCacheDeathTest, AFolderInPlaceOfTheFileCannotBeOpened) {
    std::filesystem::create_directories("map.grf/kept");
    draw_pattern();
    EXPECT_EXIT(
        {
            send_quit_message_to_file();
            save_map();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file("quit.txt"), kSaveOpenFailure);
    EXPECT_TRUE(std::filesystem::is_directory("map.grf/kept"));
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"map.grf", "quit.txt"}));

    fill_screen(5);
    EXPECT_EQ(get_map_until_quit(), kOpenFailure);
}

}  // namespace
