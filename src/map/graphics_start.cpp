#include <cmath>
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

