// The letters the terminal finds in the cached map, for home stations around the world: the
// eight compass labels and nothing else, so no coast or rim ever reads as a letter.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "map/map_screen.h"
#include "platform/graphics.h"
#include "platform/screen.h"
#include "platform/terminal/terminal_picture.h"
#include "support/temp_dir.h"
#include "ui/state.h"

namespace {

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
