// Entering graphics mode and the compass rose around the map disc.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>

#include "map/map_screen.h"
#include "platform/colors.h"
#include "platform/graphics.h"
#include "platform/model/graphics_surface.h"
#include "platform/screen.h"
#include "ui/state.h"

namespace {

using platform::graphics_screen;
using platform::GraphicsSurface;

using platform::kBlack;
using platform::kCyan;
using platform::kDarkGrey;
using platform::kLightGrey;
constexpr int kCentre = 239;

// Squared distance of a pixel from the map centre.
int distance2(int px, int py) {
    return (px - kCentre) * (px - kCentre) + (py - kCentre) * (py - kCentre);
}

// quit prints its message on standard output, while a death test looks at standard error.
void send_stdout_to_stderr() {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

TEST(StartGraphics, PaintsTheWholeSurfaceDarkGreyAndCentresTheMapOnTheHeight) {
    // Something drawn by an earlier visit to graphics mode must go.
    startgrf();
    compass();
    xcenter = 0;
    ycenter = 0;

    startgrf();

    EXPECT_EQ(xcenter, 239);
    EXPECT_EQ(ycenter, 239);
    int others = 0;
    for (int py = 0; py < platform::kGraphicsHeight; ++py) {
        for (int px = 0; px < platform::kGraphicsWidth; ++px) {
            others += graphics_screen().get_pixel(px, py) != kDarkGrey;
        }
    }
    EXPECT_EQ(others, 0);
}

TEST(StartGraphicsDeathTest, AFailedStartEndsTheProgramWithItsMessage) {
    const struct {
        platform::GraphicsFaults faults;
        const char* printed;
    } cases[] = {
        {{.registration_fails = true}, "\n Cannot register bgi driver\n"},
        {{.init_error = -2}, "\nError -2 while changing to graphics mode.\n"},
        {{.init_error = -18}, "\nError -18 while changing to graphics mode.\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                send_stdout_to_stderr();
                platform::set_graphics_faults(c.faults);
                startgrf();
            },
            ::testing::ExitedWithCode(0), ::testing::Eq(std::string(c.printed)))
            << c.printed;
    }
}

class Compass : public ::testing::Test {
  protected:
    void SetUp() override {
        startgrf();
        compass();
    }
    static int at(int px, int py) { return graphics_screen().get_pixel(px, py); }
};

struct Label {
    std::string_view text;
    int left;
    int top;
    int size;
};
constexpr Label kLabels[] = {
    {"N", 232, 12, 2}, {"S", 232, 454, 2}, {"E", 454, 231, 2}, {"W", 11, 231, 2},
    {"NW", 70, 80, 1}, {"SW", 70, 392, 1}, {"NE", 392, 80, 1}, {"SE", 392, 392, 1},
};

bool in_label_cell(int px, int py, int margin) {
    for (const Label& label : kLabels) {
        const int width = 8 * label.size * static_cast<int>(label.text.size());
        const int height = 8 * label.size;
        if (px >= label.left - margin && px < label.left + width + margin &&
            py >= label.top - margin && py < label.top + height + margin) {
            return true;
        }
    }
    return false;
}

// Within 2 pixels of one of the four tick lines through the centre.
bool near_tick(int px, int py) {
    const int dx = px - kCentre;
    const int dy = py - kCentre;
    return std::abs(dx) <= 2 || std::abs(dy) <= 2 || std::abs(dx - dy) <= 3 ||
           std::abs(dx + dy) <= 3;
}

TEST_F(Compass, LettersSitInTheirCellsJustOutsideTheRing) {
    for (const Label& label : kLabels) {
        const int cell = 8 * label.size;
        const int width = cell * static_cast<int>(label.text.size());
        int wrong = 0;
        // Two pixels round the cell as well, so a label one pixel off is caught.
        for (int py = label.top - 2; py < label.top + cell + 2; ++py) {
            for (int px = label.left - 2; px < label.left + width + 2; ++px) {
                bool lit = false;
                if (px >= label.left && px < label.left + width && py >= label.top &&
                    py < label.top + cell) {
                    const int column = (px - label.left) / label.size;
                    const int row = (py - label.top) / label.size;
                    const auto ch = static_cast<unsigned char>(label.text[column / 8]);
                    lit = (platform::glyph8x8(ch)[row] & (0x80 >> (column % 8))) != 0;
                }
                wrong += (at(px, py) == kCyan) != lit;
            }
        }
        EXPECT_EQ(wrong, 0) << label.text;
    }
    // "N" takes rows 12 to 27; the ring's outer edge is at row 29.
    EXPECT_EQ(at(kCentre, 29), kBlack);
    for (int px = 232; px < 248; ++px) {
        EXPECT_EQ(at(px, 28), kDarkGrey) << px;
    }
}

TEST_F(Compass, RingIsLightGreyBetweenBlackCirclesOnADarkGreySurface) {
    // The three circles alone on a blank surface, the black edges marked white; the rim is
    // drawn last and wins where they meet.
    constexpr int kEdgeMark = 15;
    GraphicsSurface circles;
    circles.set_color(kEdgeMark);
    circles.circle(kCentre, kCentre, 210);
    circles.circle(kCentre, kCentre, 200);
    circles.set_color(kCyan);
    circles.circle(kCentre, kCentre, 199);
    int wrong = 0;
    for (int py = 0; py < platform::kGraphicsHeight; ++py) {
        for (int px = 0; px < platform::kGraphicsWidth; ++px) {
            if (near_tick(px, py) || in_label_cell(px, py, 0)) {
                continue;
            }
            const int d2 = distance2(px, py);
            int expected = -1;  // a pixel beside a circle, on neither side for sure
            if (circles.get_pixel(px, py) == kEdgeMark) {
                expected = kBlack;
            } else if (circles.get_pixel(px, py) == kCyan) {
                expected = kCyan;
            } else if (d2 > 40200 && d2 < 43890) {  // 200.5 to 209.5 pixels out
                expected = kLightGrey;
            } else if (d2 > 44310 || d2 < 39204) {  // beyond 210.5, or within 198
                expected = kDarkGrey;
            }
            wrong += expected >= 0 && at(px, py) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Compass, ThickBlackTicksCrossTheRingAndTheDiscAtTheEightDirections) {
    // The ticks across the ring, 205 pixels out.
    for (int degrees = 0; degrees < 360; degrees += 45) {
        const double radians = degrees * std::numbers::pi / 180.0;
        const auto px = static_cast<int>(std::lround(kCentre + 205 * std::sin(radians)));
        const auto py = static_cast<int>(std::lround(kCentre - 205 * std::cos(radians)));
        EXPECT_EQ(at(px, py), kBlack) << degrees;
    }
    // The diagonals end on truncated coordinates: 90.51 gives 90 and 387.49 gives 387.
    for (const auto& [px, py] : {std::pair{90, 90}, {387, 387}, {90, 387}, {387, 90}}) {
        EXPECT_EQ(at(px, py), kBlack) << px << "," << py;
    }
    for (const auto& [px, py] : {std::pair{89, 89}, {388, 388}, {89, 388}, {388, 89}}) {
        EXPECT_EQ(at(px, py), kDarkGrey) << px << "," << py;
    }
    // Inside the rim, before the map is drawn: three pixels across, nothing beside them.
    const struct {
        int x, y, across_x, across_y;
    } crossings[] = {
        {kCentre, 100, 1, 0},  // north-south, steep: thickened sideways
        {100, kCentre, 0, 1},  // west-east
        {300, 300, 0, 1},      // north-west to south-east
        {300, 177, 0, 1},      // south-west to north-east
    };
    for (const auto& c : crossings) {
        for (int step = -2; step <= 2; ++step) {
            const int expected = std::abs(step) <= 1 ? kBlack : kDarkGrey;
            EXPECT_EQ(at(c.x + step * c.across_x, c.y + step * c.across_y), expected)
                << c.x << "," << c.y << " step " << step;
        }
    }
}

TEST_F(Compass, CyanRimOfRadius199ClosesTheMapDisc) {
    GraphicsSurface rim;
    rim.set_color(kCyan);
    rim.circle(kCentre, kCentre, 199);
    int wrong = 0;
    for (int py = 0; py < platform::kGraphicsHeight; ++py) {
        for (int px = 0; px < platform::kGraphicsWidth; ++px) {
            if (!in_label_cell(px, py, 0)) {
                wrong += (at(px, py) == kCyan) != (rim.get_pixel(px, py) == kCyan);
            }
        }
    }
    EXPECT_EQ(wrong, 0);

    // The map's fills start at the centre and must stop at the rim, ticks or no ticks.
    GraphicsSurface filled = graphics_screen();
    filled.set_fill_color(14);
    filled.flood_fill(kCentre, kCentre, kCyan);
    int leaks = 0;
    int missed = 0;
    for (int py = 0; py < platform::kGraphicsHeight; ++py) {
        for (int px = 0; px < platform::kGraphicsWidth; ++px) {
            const bool filled_here = filled.get_pixel(px, py) == 14;
            const int d2 = distance2(px, py);
            leaks += filled_here && d2 > 200 * 200;
            missed += !filled_here && d2 < 198 * 198;
        }
    }
    EXPECT_EQ(leaks, 0);
    EXPECT_EQ(missed, 0);
}

}  // namespace
