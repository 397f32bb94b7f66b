// A shared module of the program's own, loaded only when the part it holds is used, so a
// session that never needs it maps none of its libraries (a terminal session loads no
// desktop code).
#pragma once

#include <memory>
#include <string>

namespace platform {

class Module {
    struct Token {};

  public:
    // The module FILE_NAME from the folder of the running program, else from
    // ../lib/talvoren beside it (an installed layout); nullptr with the loader's reason in
    // *error (when error is not null) when neither holds a loadable one.
    static std::unique_ptr<Module> load(const std::string& file_name, std::string* error);
    // The module at exactly this path.
    static std::unique_ptr<Module> open(const std::string& path, std::string* error);

    Module(Token, void* handle) : handle_(handle) {}
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The module's C function NAME, or nullptr when it has none.
    template <class Function>
    Function* function(const char* name) const {
        return reinterpret_cast<Function*>(symbol(name));
    }

  private:
    void* symbol(const char* name) const;

    void* handle_;
};

}  // namespace platform
