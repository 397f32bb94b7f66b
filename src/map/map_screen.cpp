// The first map screen: graphics mode and a plain bearing line with its figures. The
// rendered world map, its cache and the full results panel take these stages over.
#include "map/map_screen.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "geo/getpixel_location.h"
#include "platform/console.h"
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

void get_map() {
    setcolor(3);
    circle(xcenter, ycenter, 199);
}

void drawline() {
    const locations& dx = destination[selected];
    const auto lat_min = static_cast<std::int16_t>(std::lround(dx.latitude * 60.0));
    const auto lon_min = static_cast<std::int16_t>(-std::lround(dx.longitude * 60.0));
    getpixel_location(lat_min, lon_min, 1);
    setcolor(11);
    line(xcenter, ycenter, xpointer, ypointer);
    setcolor(14);
    setlinestyle(0, 1, 3);
    line(xcenter, ycenter, x, y);
    setlinestyle(0, 1, 1);
}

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
