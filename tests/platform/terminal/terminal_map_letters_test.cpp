// The letters the terminal finds in the cached map, for home stations around the world: the
// eight compass labels and nothing else, so no coast or rim ever reads as a letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "map/map_screen.h"
#include "platform/graphics.h"
#include "platform/screen.h"
#include "platform/terminal/terminal_picture.h"
#include "platform/terminal/terminal_text.h"
#include "support/temp_dir.h"
#include "ui/state.h"

namespace {

void show_map_for(double latitude, double longitude) {
    qth.latitude = latitude;
    qth.longitude = longitude;
    startgrf();
    compass();
    drawmap();
    save_map();
    get_map();
}

std::string frame_bytes(platform::terminal::CellGraphics cells) {
    namespace terminal = platform::terminal;
    return terminal::frame_update(
        {}, terminal::graphics_frame(platform::graphics_screen(), 80, 25, true, cells),
        terminal::ColorDepth::xterm256);
}

std::vector<std::string> described(const std::vector<platform::TextRun>& runs) {
    std::vector<std::string> out;
    for (const platform::TextRun& run : runs) {
        out.push_back(std::string(run.text()) + "@" + std::to_string(run.x) + "," +
                      std::to_string(run.y) + "x" + std::to_string(run.size) + "c" +
                      std::to_string(run.color));
    }
    return out;
}

// The letters remembered for a picture are those found in it anew, through sessions that
// come back to maps seen before and maps long forgotten, and the frames match byte for byte.
TEST(TerminalMapLetters, RememberedLettersAreTheLettersFoundAnew) {
    namespace terminal = platform::terminal;
    const testing_support::TempDir folder;
    std::filesystem::copy_file(std::filesystem::path(TALVOREN_SOURCE_DIR) / "data" / "worldmap.dat",
                               folder.path() / "worldmap.dat");
    const double homes[][2] = {{47.6, 122.33}, {51.5, 0.12}, {-33.9, -151.2}, {35.7, -139.7},
                               {-23.5, 46.6},  {64.1, 21.9}, {47.6, 122.33}};
    for (const int session : {0, 1}) {
        for (const auto& home : homes) {
            SCOPED_TRACE(std::to_string(session) + ": " + std::to_string(home[0]) + " " +
                         std::to_string(home[1]));
            show_map_for(home[0], home[1]);
            // A bearing line and the panel's figures over the pasted map.
            platform::setcolor(14);
            platform::line(240, 240, 100 + session * 50, 60);
            platform::setcolor(11);
            platform::outtextxy(530, 355, "79");
            const std::vector<platform::TextRun> fresh =
                terminal::find_drawn_text(platform::graphics_screen());
            EXPECT_EQ(described(terminal::drawn_text(platform::graphics_screen())),
                      described(fresh));
            for (const auto cells :
                 {terminal::CellGraphics::quadrants, terminal::CellGraphics::half_blocks}) {
                const std::string first = frame_bytes(cells);
                EXPECT_EQ(frame_bytes(cells), first);
            }
            platform::closegraph();
        }
    }
}

// A picture changed since its letters were found is read again: a letter pasted in, and a
// string drawn exactly over a pasted letter, which leaves the pixels as they were.
TEST(TerminalMapLetters, AChangedPictureIsReadAgain) {
    namespace terminal = platform::terminal;
    const testing_support::TempDir folder;
    std::filesystem::copy_file(std::filesystem::path(TALVOREN_SOURCE_DIR) / "data" / "worldmap.dat",
                               folder.path() / "worldmap.dat");
    show_map_for(47.6, 122.33);
    platform::GraphicsSurface& screen = platform::graphics_screen();
    const std::vector<std::string> before = described(terminal::drawn_text(screen));
    ASSERT_EQ(before.size(), 8u);

    platform::GraphicsSurface letter;
    letter.set_color(3);
    letter.out_text(0, 0, "Q");
    std::vector<std::uint8_t> image(platform::GraphicsSurface::image_size(0, 0, 7, 7));
    letter.get_image(0, 0, 7, 7, image.data());
    screen.put_image(560, 200, image.data());
    std::vector<std::string> pasted = before;
    pasted.insert(pasted.begin() + 2, "Q@560,200x1c3");
    EXPECT_EQ(described(terminal::drawn_text(screen)), pasted);

    screen.set_color(3);
    screen.set_text_size(2);
    screen.out_text(232, 12, "N");
    pasted.erase(std::find(pasted.begin(), pasted.end(), "N@232,12x2c3"));
    EXPECT_EQ(described(terminal::drawn_text(screen)), pasted);
    EXPECT_EQ(described(terminal::find_drawn_text(screen)), pasted);
    platform::closegraph();
}

TEST(TerminalMapLetters, ACachedMapHoldsTheCompassLettersOnly) {
    const testing_support::TempDir folder;
    std::filesystem::copy_file(std::filesystem::path(TALVOREN_SOURCE_DIR) / "data" / "worldmap.dat",
                               folder.path() / "worldmap.dat");
    // Latitude North positive, longitude West positive (degrees).
    const double homes[][2] = {{47.6, 122.33}, {51.5, 0.12}, {-33.9, -151.2}, {35.7, -139.7},
                               {-23.5, 46.6},  {64.1, 21.9}, {0, 0},          {89, 0},
                               {-89, 0},       {19.4, 99.1}, {-1.3, -36.8},   {55.7, -37.6}};
    const std::vector<std::string> expected = {"NW@70,80x1",   "NE@392,80x1", "SW@70,392x1",
                                               "SE@392,392x1", "N@232,12x2",  "W@11,231x2",
                                               "E@454,231x2",  "S@232,454x2"};
    for (const auto& home : homes) {
        SCOPED_TRACE(std::to_string(home[0]) + " " + std::to_string(home[1]));
        qth.latitude = home[0];
        qth.longitude = home[1];
        startgrf();
        compass();
        drawmap();
        save_map();
        // As every map is shown: pasted from map.grf, with no strings recorded.
        get_map();
        ASSERT_TRUE(platform::graphics_screen().text_runs().empty());
        std::vector<std::string> found;
        for (const platform::TextRun& run :
             platform::terminal::find_drawn_text(platform::graphics_screen())) {
            found.push_back(std::string(run.text()) + "@" + std::to_string(run.x) + "," +
                            std::to_string(run.y) + "x" + std::to_string(run.size));
            EXPECT_EQ(run.color, 3);
        }
        EXPECT_EQ(found, expected);
        platform::closegraph();
    }
}

}  // namespace
