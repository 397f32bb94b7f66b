#include "map/panel_unit.h"

#include <cstdlib>
#include <string_view>

PanelUnit panel_unit() {
    const char* setting = std::getenv("TALVOREN_UNITS");
    const std::string_view text = setting != nullptr ? setting : "";
    if (text == "km") {
        return {true, {}};
    }
    if (text.empty() || text == "mi") {
        return {};
    }
    return {false, "TALVOREN_UNITS must be \"km\" or \"mi\", not \"" + std::string(text) +
                       "\"; the panel showed miles"};
}
