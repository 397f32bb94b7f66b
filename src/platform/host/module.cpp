#include "platform/host/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <climits>

namespace platform {
namespace {

// The folder of the running program, with its trailing slash; empty when it cannot be told.
std::string program_folder() {
    std::array<char, PATH_MAX> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        return {};
    }
    const std::string program(path.data(), static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/') + 1);
}

}  // namespace

std::unique_ptr<Module> Module::open(const std::string& path, std::string* error) {
    // RTLD_LOCAL keeps the module's libraries out of the program's own symbol lookups.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        if (error != nullptr) {
            const char* why = dlerror();
            *error = why != nullptr ? why : "cannot load " + path;
        }
        return nullptr;
    }
    return std::make_unique<Module>(Token{}, handle);
}

std::unique_ptr<Module> Module::load(const std::string& file_name, std::string* error) {
    const std::string folder = program_folder();
    if (folder.empty()) {
        if (error != nullptr) {
            *error = "cannot find the program's own folder to load " + file_name;
        }
        return nullptr;
    }
    std::string first_error;
    if (auto module = open(folder + file_name, &first_error)) {
        return module;
    }
    if (auto module = open(folder + "../lib/talvoren/" + file_name, nullptr)) {
        return module;
    }
    if (error != nullptr) {
        *error = first_error;
    }
    return nullptr;
}

Module::~Module() {
    dlclose(handle_);
}

void* Module::symbol(const char* name) const {
    return dlsym(handle_, name);
}

}  // namespace platform
