// The rotator driven from a thread of its own, so that the key loop never waits on it: the
// program hands over the newest bearing and goes on; the thread opens the device, commands
// it, reads the position back, and retries a lost connection with growing pauses.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "rotator/azimuth.h"
#include "rotator/device.h"
#include "rotator/status.h"

namespace rotator {

struct Timing {
    std::chrono::milliseconds first_retry{1000};
    std::chrono::milliseconds last_retry{30000};  // the pause between retries stops growing here
    std::chrono::milliseconds poll{500};          // position reads while the rotator turns
    int still_polls = 4;  // unchanged reads after which a turning rotator counts as stopped
    // Leaving waits for a device call no longer than this since it began: a device that
    // answers takes a few milliseconds, one that has not answered by then holds up nobody.
    std::chrono::milliseconds stuck{150};
};

class Link {
  public:
    // Gives the device, or nullptr with the reason in *error.
    using MakeDevice = std::function<std::unique_ptr<Device>(std::string* error)>;
    // Takes each new status text; called from the link's thread, and from point().
    using Report = std::function<void(const std::string& status)>;

    // Bearings, in point() as in the statuses, are those of `antenna`; the device is sent
    // and reports the rotator's own azimuth.
    Link(DeviceSetting setting, MakeDevice make_device, Report report, Timing timing = {},
         Antenna antenna = {});
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Turns the rotator to bearing_deg (0 to 360) once the device is free; a bearing not yet
    // commanded is replaced. Its statuses name the path. Returns at once.
    void point(double bearing_deg, Path path = Path::unnamed);

    // Ends the thread, once the device has been sent the bearing still waiting, if any (opened
    // for it when none is open). The device is closed when the thread finishes within `wait`
    // and no device call has been under way for longer than Timing::stuck; a thread held in
    // a device that does not answer is left to end with the process, and *left_behind says
    // so. Nothing is reported afterwards. Returns the reason of the last failure in the run,
    // also one met while stopping, if any.
    std::string stop(std::chrono::milliseconds wait, bool* left_behind = nullptr);

    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
    std::chrono::milliseconds stuck_;
    std::thread thread_;
};

}  // namespace rotator
