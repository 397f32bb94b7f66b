#include "rotator/rotator.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/screen.h"
#include "rotator/link.h"
#include "rotator/module_device.h"
#include "rotator/setting.h"

namespace {

void show_status(const std::string& status) {
    platform::post_title_status(platform::TitlePart::rotator, status);
}

// How long leaving the program waits for the rotator to be sent the last bearing and
// closed; past it, or once a device call has gone unanswered for the link's stuck time, the
// process ends without closing it. The turn itself is not waited for.
constexpr std::chrono::milliseconds kCloseWait{1000};

struct Rotator {
    // The ways out that pass by quit (the terminal gone, the replay out of keys) close it too.
    ~Rotator() {
        if (link) {
            link->stop(kCloseWait);
        }
    }

    std::optional<rotator::Link> link;
    std::string farewell;
};

// Made at the first call, after the screens it reports to, so it is gone before them.
Rotator& the_rotator() {
    static Rotator instance;
    return instance;
}

}  // namespace

void rotator_start() {
    const char* text = std::getenv("TALVOREN_ROTATOR");
    if (text == nullptr) {
        return;
    }
    Rotator& r = the_rotator();
    rotator::ParsedSetting parsed = rotator::parse_setting(text);
    if (!parsed.error.empty()) {
        r.farewell = "rotator: off, TALVOREN_ROTATOR " + parsed.error;
        show_status("rotator: off (bad TALVOREN_ROTATOR)");
        return;
    }
    if (!parsed.device) {
        return;
    }
    const rotator::ParsedAntenna antenna = rotator::antenna_setting();
    if (!antenna.error.empty()) {
        r.farewell = "rotator: off, " + antenna.error;
        show_status("rotator: off (bad " + antenna.bad_setting + ")");
        return;
    }
    r.link.emplace(
        std::move(*parsed.device),
        [](std::string* error) { return rotator::load_module_device({}, error); }, show_status,
        rotator::Timing{}, antenna.antenna);
}

void rotator_point(double bearing_deg) {
    Rotator& r = the_rotator();
    if (r.link) {
        r.link->point(bearing_deg);
    }
}

bool rotator_driven() {
    return the_rotator().link.has_value();
}

void rotator_point_path(double bearing_deg, bool long_path) {
    Rotator& r = the_rotator();
    if (r.link) {
        // The long path leaves the other way round.
        r.link->point(long_path ? std::fmod(bearing_deg + 180.0, 360.0) : bearing_deg,
                      long_path ? rotator::Path::long_path : rotator::Path::short_path);
    }
}

std::string rotator_stop() {
    Rotator& r = the_rotator();
    if (r.link) {
        bool left_behind = false;
        const std::string failure = r.link->stop(kCloseWait, &left_behind);
        r.link.reset();
        if (left_behind) {
            r.farewell = "rotator: no answer during this run";
        } else if (!failure.empty()) {
            r.farewell = "rotator: not reachable during this run (" + failure + ")";
        }
    }
    return r.farewell;
}
