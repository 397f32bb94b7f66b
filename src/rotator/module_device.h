// The rotator device of the Hamlib module, loaded when it is first asked for.
#pragma once

#include <memory>
#include <string>

#include "rotator/device.h"

namespace rotator {

// The device of the module at `path`, or with an empty path of the module beside the
// program (or in ../lib/talvoren); nullptr with the reason in *error when it cannot load.
std::unique_ptr<Device> load_module_device(const std::string& path, std::string* error);

}  // namespace rotator
