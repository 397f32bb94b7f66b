// One rotator as the program drives it. The Hamlib module implements it; nothing else in
// the program sees Hamlib.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace rotator {

// What a user passes to rotctl: -m MODEL, -r DEVICE, -s SPEED, -C PARM=VAL.
struct DeviceSetting {
    int model = 0;
    std::string device;  // empty: the model's own default
    int speed_baud = 0;  // 0: the model's own default
    std::vector<std::pair<std::string, std::string>> conf;
};

// The movement range the rotator reports, degrees; azimuth relative to North.
struct Limits {
    double min_az = 0;
    double max_az = 360;
    double min_el = 0;
    double max_el = 0;
};

struct Position {
    double azimuth = 0;    // degrees
    double elevation = 0;  // degrees
};

// Every call may block for as long as the device takes; the program calls it from one
// thread of its own only. A failing call returns a short reason, success an empty text.
class Device {
  public:
    virtual ~Device() = default;

    // *permanent is set when retrying cannot help (an unknown model or parameter).
    virtual std::string open(const DeviceSetting& setting, bool* permanent) = 0;
    virtual Limits limits() const = 0;
    virtual std::string get_position(Position* at) = 0;
    virtual std::string set_position(Position to) = 0;
    // Closes an open device; safe to call when none is open.
    virtual void close() = 0;
};

// The module's one exported function: a new device, owned by the caller.
inline constexpr const char* kDeviceFactory = "talvoren_rotator_device";
using DeviceFactory = Device*();
inline constexpr const char* kModuleFile = "libtalvoren-rotator.so";

}  // namespace rotator
