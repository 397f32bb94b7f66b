// TALVOREN_ROTATOR: the rotator the user names, in the options rotctl(1) takes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rotator/device.h"

namespace rotator {

struct ParsedSetting {
    std::optional<DeviceSetting> device;  // none: no rotator
    std::string error;                    // why the text names no usable rotator
};

// Options are -m MODEL, -r DEVICE, -s SPEED and -C PARM=VAL[,PARM=VAL...], with their long
// forms --model, --rot-file, --serial-speed and --set-conf (VALUE or =VALUE), separated by
// blanks; a later option overrides an earlier one, -C adds to the list. An empty or blank
// text names no rotator and is no error.
ParsedSetting parse_setting(std::string_view text);

}  // namespace rotator
