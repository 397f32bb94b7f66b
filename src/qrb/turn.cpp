#include "qrb/turn.h"

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "rotator/link.h"
#include "rotator/module_device.h"
#include "rotator/setting.h"
#include "rotator/status.h"

namespace {

using Clock = std::chrono::steady_clock;

// The link reports where the rotator stands in whole degrees, once it stands within half a
// degree of the commanded azimuth or has stopped short: one degree and a half apart is there.
constexpr double kThere_deg = 1.5;
// Leaving waits this long for the link to close the rotator.
constexpr std::chrono::milliseconds kCloseWait{500};

// The status texts the link's thread hands over, for the waiting thread to read.
struct Inbox {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> statuses;
};

// The text of a status up to where its number begins ("rotator: at ").
std::string lead_of(const std::string& sample) {
    return sample.substr(0, sample.find_first_of("0123456789("));
}

class Progress {
  public:
    Progress(std::FILE* out, bool in_place) : out_(out), in_place_(in_place) {}

    void show(const std::string& status, Clock::duration waited) {
        if (in_place_) {
            const long s =
                static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(waited).count());
            std::fprintf(out_, "\r%s (%ld s)\x1b[K", status.c_str(), s);
        } else if (status != shown_) {
            std::fprintf(out_, "%s\n", status.c_str());
        }
        shown_ = status;
        std::fflush(out_);
    }

    void end() {
        if (in_place_ && !shown_.empty()) {
            std::fputc('\n', out_);
            std::fflush(out_);
        }
    }

  private:
    std::FILE* out_;
    bool in_place_;
    std::string shown_;
};

}  // namespace

std::string turn_rotator(const char* setting, double bearing_deg, std::chrono::seconds timeout,
                         std::FILE* progress, bool in_place) {
    rotator::ParsedSetting parsed = rotator::parse_setting(setting != nullptr ? setting : "");
    if (!parsed.error.empty()) {
        return "TALVOREN_ROTATOR " + parsed.error;
    }
    if (!parsed.device) {
        return "TALVOREN_ROTATOR names no rotator";
    }
    const rotator::ParsedAntenna antenna = rotator::antenna_setting();
    if (!antenna.error.empty()) {
        return antenna.error;
    }
    Inbox inbox;
    rotator::Link link(
        std::move(*parsed.device),
        [](std::string* error) { return rotator::load_module_device({}, error); },
        [&inbox](const std::string& status) {
            std::lock_guard lock(inbox.mutex);
            inbox.statuses.push_back(status);
            inbox.changed.notify_all();
        },
        rotator::Timing{}, antenna.antenna);
    link.point(bearing_deg);

    const std::string turning = rotator::turning_text(bearing_deg);
    const std::string at_lead = lead_of(rotator::at_text(0));
    const std::string unreachable_lead = lead_of(rotator::unreachable_text(""));
    Progress shown(progress, in_place);
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + timeout;
    std::string status = "rotator: connecting";
    bool commanded = false;
    std::optional<std::string> outcome;
    while (!outcome) {
        std::deque<std::string> news;
        {
            std::unique_lock lock(inbox.mutex);
            inbox.changed.wait_until(lock,
                                     std::min(deadline, Clock::now() + std::chrono::seconds(1)),
                                     [&] { return !inbox.statuses.empty(); });
            news.swap(inbox.statuses);
        }
        for (const std::string& s : news) {
            status = s;
            if (s == turning) {
                commanded = true;
            } else if (commanded && s.starts_with(at_lead)) {
                const double at_deg = std::strtod(s.c_str() + at_lead.size(), nullptr);
                const double apart = std::fabs(std::remainder(at_deg - bearing_deg, 360.0));
                outcome = apart <= kThere_deg ? "" : "stopped short, " + s.substr(at_lead.size());
                break;
            } else if (!commanded && s.starts_with(unreachable_lead)) {
                // Never reached at all: a script is better told at once than in two minutes.
                outcome = s;
                break;
            }
        }
        shown.show(status, Clock::now() - start);
        if (!outcome && Clock::now() >= deadline) {
            outcome = "not there after " + std::to_string(timeout.count()) + " s (" + status + ")";
        }
    }
    shown.end();
    link.stop(kCloseWait);
    return *outcome;
}
