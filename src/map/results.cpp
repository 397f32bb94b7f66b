// The results beside the map: for now the bearing and distance alone and one key back to
// the menu; the full panel with its next-match prompt takes this over.
#include "map/map_screen.h"

#include <array>
#include <cstdio>

#include "platform/console.h"
#include "platform/graphics.h"
#include "ui/state.h"

using namespace platform;

void results() {
    std::array<char, 40> text{};
    settextjustify(1, 1);
    setcolor(11);
    std::snprintf(text.data(), text.size(), "%1.0f Degrees", bearing);
    outtextxy(530, 355, text.data());
    setcolor(10);
    std::snprintf(text.data(), text.size(), "%1.0f Miles", distance);
    outtextxy(530, 464, text.data());
    setcolor(7);
    outtextxy(xcenter, getmaxy() - 3, "Press any key to continue.");
    if (getch() == 0) {
        getch();
    }
    input[0] = '\0';
    closegraph();
    puttext(1, 1, 80, 25, screensaver[1].data());
}
