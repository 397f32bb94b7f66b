#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "geo/getpixel_location.h"
#include "geo/minutes.h"
#include "map/drawline_layout.h"
#include "map/map_screen.h"
#include "platform/colors.h"
#include "platform/graphics.h"
#include "ui/state.h"

using namespace platform;

namespace {

constexpr int kSolidLine = 0;
constexpr int kSolidFill = 1;
constexpr int kNormalWidth = 1;
constexpr int kThickWidth = 3;

using CallsignText = std::array<char, sizeof(locations::callsign) + 1>;

// A record from a damaged file may fill its callsign field without a NUL.
CallsignText callsign_text(const std::array<char, sizeof(locations::callsign)>& field) {
    CallsignText text{};
    std::copy(field.begin(), std::find(field.begin(), field.end(), '\0'), text.begin());
    return text;
}

void justify(drawline_layout::TextAnchor anchor) {
    settextjustify(anchor.horizontal, anchor.vertical);
}

}  // namespace

void drawline() {
    const locations& dx = destination[selected];
    getpixel_location(degrees_to_minutes(dx.latitude), east_minutes(dx.longitude), 1);

    setcolor(kLightCyan);
    setlinestyle(kSolidLine, 1, kNormalWidth);
    line(xcenter, ycenter, xpointer, ypointer);

    std::snprintf(degree.data(), degree.size(), "%1.0f", bearing);
    setcolor(kYellow);
    settextstyle(0, 0, 1);
    justify(drawline_layout::bearing_text_anchor(bearing));
    outtextxy(xpointer, ypointer, degree.data());

    setcolor(kYellow);
    setfillstyle(kSolidFill, kYellow);
    setlinestyle(kSolidLine, 1, kThickWidth);
    fillellipse(xcenter, ycenter, 1, 1);
    line(xcenter, ycenter, x, y);
    fillellipse(x, y, 1, 1);

    // Colour and font as for the bearing text.
    const CallsignText home = callsign_text(qth.callsign);
    const CallsignText dx_call = callsign_text(dx.callsign);
    if (drawline_layout::destination_below(bearing)) {
        justify(drawline_layout::kCentreBottom);
        outtextxy(xcenter, ycenter - 5, home.data());
        justify(drawline_layout::kCentreTop);
        outtextxy(x, y + 7, dx_call.data());
    } else {
        justify(drawline_layout::kCentreTop);
        outtextxy(xcenter, ycenter + 5, home.data());
        justify(drawline_layout::kCentreBottom);
        outtextxy(x, y - 7, dx_call.data());
    }
}
