#include "platform/window/window_picture.h"

#include <algorithm>

#include "platform/model/graphics_surface.h"

namespace platform::sdl {

int initial_scale(int usable_width, int usable_height) {
    return usable_width >= 2 * kGraphicsWidth && usable_height >= 2 * kGraphicsHeight ? 2 : 1;
}

Size minimum_window(int usable_width, int usable_height) {
    if (usable_width <= 0 || usable_height <= 0 ||
        (usable_width >= kGraphicsWidth && usable_height >= kGraphicsHeight)) {
        return {kGraphicsWidth, kGraphicsHeight};
    }
    const Rect r = letterbox(usable_width, usable_height);
    return {std::max(r.w, 1), std::max(r.h, 1)};
}

StatusStrip status_strip(int width, int height, const Placement& placement) {
    constexpr int kCellWidth = 8;
    constexpr int kCellHeight = 16;
    const Rect& picture = placement.area;
    const int below = height - (picture.y + picture.h);
    const bool use_below = below >= kCellHeight;
    const int bar = use_below ? below : picture.y;
    if (bar >= kCellHeight) {
        const int scale = std::clamp(bar / kCellHeight, 1, std::max(placement.scale, 1));
        const int characters = picture.w / (kCellWidth * scale);
        if (characters >= kStatusMinimum) {
            const int top = use_below ? picture.y + picture.h : 0;
            return {picture.x, top + (bar - kCellHeight * scale) / 2, scale, characters};
        }
    }
    const int right = width - (picture.x + picture.w);
    if (right / kCellWidth >= kStatusMinimum && height >= kCellHeight) {
        return {picture.x + picture.w, height - kCellHeight, 1, right / kCellWidth};
    }
    return {};
}

}  // namespace platform::sdl
