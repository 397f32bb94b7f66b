#include "rotator/rotator.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/module.h"
#include "platform/screen.h"
#include "rotator/link.h"
#include "rotator/setting.h"

namespace {

// A device from the rotator module, which stays loaded while the device lives.
class ModuleDevice final : public rotator::Device {
  public:
    ModuleDevice(std::unique_ptr<platform::Module> module, std::unique_ptr<rotator::Device> device)
        : module_(std::move(module)), device_(std::move(device)) {}

    std::string open(const rotator::DeviceSetting& setting, bool* permanent) override {
        return device_->open(setting, permanent);
    }
    rotator::Limits limits() const override { return device_->limits(); }
    std::string get_position(rotator::Position* at) override { return device_->get_position(at); }
    std::string set_position(rotator::Position to) override { return device_->set_position(to); }
    void close() override { device_->close(); }

  private:
    std::unique_ptr<platform::Module> module_;  // declared first, so unloaded last
    std::unique_ptr<rotator::Device> device_;
};

std::unique_ptr<rotator::Device> load_device(std::string* error) {
    std::string why;
    auto module = platform::Module::load(rotator::kModuleFile, &why);
    if (module == nullptr) {
        *error = "cannot load " + std::string(rotator::kModuleFile) + ": " + why;
        return nullptr;
    }
    auto* factory = module->function<rotator::DeviceFactory>(rotator::kDeviceFactory);
    if (factory == nullptr) {
        *error = std::string(rotator::kModuleFile) + " has no " + rotator::kDeviceFactory;
        return nullptr;
    }
    std::unique_ptr<rotator::Device> device(factory());
    return std::make_unique<ModuleDevice>(std::move(module), std::move(device));
}

void show_status(const std::string& status) {
    platform::post_title_status("rotator", status);
}

// How long leaving the program waits for a rotator busy with a device that is slow to
// answer; past it the process ends without closing it.
constexpr std::chrono::milliseconds kCloseWait{1000};

struct Rotator {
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
    if (parsed.device) {
        r.link.emplace(std::move(*parsed.device), load_device, show_status);
    }
}

void rotator_point(double bearing_deg) {
    Rotator& r = the_rotator();
    if (r.link) {
        r.link->point(bearing_deg);
    }
}

std::string rotator_stop() {
    Rotator& r = the_rotator();
    if (r.link) {
        const std::string failure = r.link->stop(kCloseWait);
        r.link.reset();
        if (!failure.empty()) {
            r.farewell = "rotator: not reachable during this run (" + failure + ")";
        }
    }
    return r.farewell;
}
