#include <cmath>
#include <cstdint>
#include <cstdio>

#include "map/map_screen.h"
#include "platform/graphics.h"
#include "ui/state.h"

using namespace platform;

void startgrf() {
    std::int16_t gdriver = 0;
    std::int16_t gmode = 1;
    if (registerbgidriver(GraphicsDriver::ega_vga) < 0) {
        std::snprintf(exitmessage.data(), exitmessage.size(), "\n Cannot register bgi driver");
        quit();
    }
    initgraph(&gdriver, &gmode, "");
    const int errorcode = graphresult();
    if (errorcode != 0) {
        std::snprintf(exitmessage.data(), exitmessage.size(),
                      "\nError %d while changing to graphics mode.", errorcode);
        quit();
    }
    setfillstyle(1, 8);
    floodfill(0, 0, 8);
    ycenter = static_cast<std::int16_t>(getmaxy() / 2);
    xcenter = ycenter;
}

namespace {

// A pixel coordinate built from the 45-degree offset, truncated toward zero. The centre is a
// 16-bit value and the offset a constant, so the sum always fits an int.
int truncated(double coordinate) {
    return static_cast<int>(coordinate);
}

}  // namespace

void compass() {
    // Offset on both axes of the 45-degree point of the ring's outer edge.
    const double diagonal = std::sqrt(std::pow(210.0, 2.0) / 2.0);
    const int xc = xcenter;
    const int yc = ycenter;

    setcolor(0);
    circle(xc, yc, 210);
    circle(xc, yc, 200);
    setfillstyle(1, 7);
    floodfill(xc, yc - 201, 0);

    // The ticks cross the whole disc; the land fill paints over them inside the rim, so only
    // the marks across the ring stay.
    setlinestyle(0, 3, 3);
    line(xc, yc + 210, xc, yc - 210);
    line(xc - 210, yc, xc + 210, yc);
    line(truncated(xc - diagonal), truncated(yc - diagonal), truncated(xc + diagonal),
         truncated(yc + diagonal));
    line(truncated(xc - diagonal), truncated(yc + diagonal), truncated(xc + diagonal),
         truncated(yc - diagonal));

    setcolor(3);
    settextstyle(0, 0, 2);
    outtextxy(xc - 7, yc - 227, "N");
    outtextxy(xc - 7, yc + 215, "S");
    outtextxy(xc + 215, yc - 8, "E");
    outtextxy(xc - 228, yc - 8, "W");

    settextstyle(0, 0, 1);
    outtextxy(truncated(xc - diagonal - 20), truncated(yc - diagonal - 10), "NW");
    outtextxy(truncated(xc - diagonal - 20), truncated(yc + diagonal + 5), "SW");
    outtextxy(truncated(xc + diagonal + 5), truncated(yc - diagonal - 10), "NE");
    outtextxy(truncated(xc + diagonal + 5), truncated(yc + diagonal + 5), "SE");

    // The rim bounds the land and sea fills of the map, so it is the outline colour.
    setlinestyle(0, 1, 1);
    setcolor(3);
    circle(xc, yc, 199);
}
