// TALVOREN_ROTATOR: the rotator the user names, in the options rotctl(1) takes; and how the
// antenna sits on it, TALVOREN_ROTATOR_OFFSET and TALVOREN_ROTATOR_BIDIRECTIONAL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rotator/azimuth.h"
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

struct ParsedAntenna {
    Antenna antenna;
    std::string bad_setting;  // the name of the setting that could not be taken, if any
    std::string error;        // why, beginning with that name
};

// offset_text: degrees the antenna points clockwise of the rotator's reading, a decimal
// number ("30", "-12.5", "+90"); bidirectional_text: "1" for an antenna that works both
// ways, "0" for one that does not. Either may be nullptr (unset), empty or blank: no offset,
// one way.
ParsedAntenna parse_antenna(const char* offset_text, const char* bidirectional_text);

// parse_antenna of TALVOREN_ROTATOR_OFFSET and TALVOREN_ROTATOR_BIDIRECTIONAL.
ParsedAntenna antenna_setting();

}  // namespace rotator
