// The main menu in text mode, ready for a search: keys to hand out, the given records in
// slots 0 on, every other slot empty, and the search state cleared.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "db/locations.h"
#include "platform/graphics.h"
#include "support/scripted_display.h"
#include "ui/menu.h"
#include "ui/state.h"

namespace testing_support {

inline ScriptedDisplay& start_at_menu(std::string_view keys,
                                      std::initializer_list<locations> table) {
    auto& display = use_keys(keys);
    platform::set_graphics_active(false);
    mk_window();
    destination.fill(locations{});
    records = 0;
    for (const locations& r : table) {
        destination[static_cast<std::size_t>(records++)] = r;
    }
    selected = 0;
    fkey = 0;
    input.fill('\0');
    return display;
}

}  // namespace testing_support
