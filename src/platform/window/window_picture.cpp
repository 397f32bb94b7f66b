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

}  // namespace platform::sdl
