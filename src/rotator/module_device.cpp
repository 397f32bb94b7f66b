#include "rotator/module_device.h"

#include <utility>

#include "platform/host/module.h"

namespace rotator {
namespace {

// A device from the rotator module, which stays loaded while the device lives.
class ModuleDevice final : public Device {
  public:
    ModuleDevice(std::unique_ptr<platform::Module> module, std::unique_ptr<Device> device)
        : module_(std::move(module)), device_(std::move(device)) {}

    std::string open(const DeviceSetting& setting, bool* permanent) override {
        return device_->open(setting, permanent);
    }
    Limits limits() const override { return device_->limits(); }
    std::string get_position(Position* at) override { return device_->get_position(at); }
    std::string set_position(Position to) override { return device_->set_position(to); }
    void close() override { device_->close(); }

  private:
    std::unique_ptr<platform::Module> module_;  // declared first, so unloaded last
    std::unique_ptr<Device> device_;
};

}  // namespace

std::unique_ptr<Device> load_module_device(const std::string& path, std::string* error) {
    std::string why;
    auto module = path.empty() ? platform::Module::load(kModuleFile, &why)
                               : platform::Module::open(path, &why);
    if (module == nullptr) {
        *error = "cannot load " + std::string(kModuleFile) + ": " + why;
        return nullptr;
    }
    auto* factory = module->function<DeviceFactory>(kDeviceFactory);
    if (factory == nullptr) {
        *error = std::string(kModuleFile) + " has no " + kDeviceFactory;
        return nullptr;
    }
    std::unique_ptr<Device> device(factory());
    return std::make_unique<ModuleDevice>(std::move(module), std::move(device));
}

}  // namespace rotator
