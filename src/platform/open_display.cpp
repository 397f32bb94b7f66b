#include "platform/open_display.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "platform/host/module.h"
#include "platform/terminal/terminal_display.h"
#include "platform/window/window_module.h"

namespace platform {
namespace {

[[noreturn]] void no_display(const std::string& why) {
    std::fprintf(stderr, "talvoren: %s\n", why.c_str());
    std::exit(1);
}

bool desktop_available() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The window with the module that holds its code, which must stay loaded while the window
// lives: the window goes first.
class ModuleWindow : public Display {
  public:
    ModuleWindow(std::unique_ptr<Module> module, std::unique_ptr<Display> window)
        : module_(std::move(module)), window_(std::move(window)) {}

    void present(ScreenMode mode, const TextConsole& text,
                 const GraphicsSurface& graphics) override {
        window_->present(mode, text, graphics);
    }
    Key wait_key() override { return window_->wait_key(); }
    std::optional<Key> wait_key_unless(const std::function<bool()>& stop) override {
        return window_->wait_key_unless(stop);
    }
    void set_title(const std::string& title) override { window_->set_title(title); }
    void set_status_line(const std::string& status) override { window_->set_status_line(status); }
    void on_path_key(std::function<void(PathKey)> handler) override {
        window_->on_path_key(std::move(handler));
    }
    void release() override { window_->release(); }
    void on_wake(std::function<void()> handler) override { window_->on_wake(std::move(handler)); }
    void wake() override { window_->wake(); }

  private:
    std::unique_ptr<Module> module_;
    std::unique_ptr<Display> window_;
};

std::unique_ptr<Display> window(std::function<void()>& on_close, std::string* error) {
    auto module = Module::load(kWindowModuleFile, error);
    if (!module) {
        return nullptr;
    }
    auto* open = module->function<OpenWindowFunction>(kOpenWindowFunction);
    if (open == nullptr) {
        *error = std::string(kWindowModuleFile) + " has no " + kOpenWindowFunction +
                 " (a module from another build?)";
        return nullptr;
    }
    WindowRequest request{std::move(on_close), nullptr, {}};
    open(request);
    if (!request.display) {
        *error = std::move(request.error);
        // Not opened: the callback is still ours for the next try.
        on_close = std::move(request.on_close);
        return nullptr;
    }
    return std::make_unique<ModuleWindow>(std::move(module), std::move(request.display));
}

}  // namespace

std::unique_ptr<Display> open_display(std::function<void()> on_window_close) {
    const char* setting = std::getenv("TALVOREN_DISPLAY");
    const std::string_view choice = setting != nullptr ? setting : "";
    std::string error;
    if (choice == "window") {
        if (auto display = window(on_window_close, &error)) {
            return display;
        }
        no_display("cannot open the window: " + error);
    }
    if (choice == "terminal") {
        if (TerminalDisplay::available()) {
            return std::make_unique<TerminalDisplay>();
        }
        no_display("TALVOREN_DISPLAY=terminal, but standard input and output are not a terminal");
    }
    if (!choice.empty()) {
        no_display("TALVOREN_DISPLAY must be \"window\" or \"terminal\", not \"" +
                   std::string(choice) + "\"");
    }
    if (desktop_available()) {
        if (auto display = window(on_window_close, &error)) {
            return display;
        }
    }
    if (TerminalDisplay::available()) {
        return std::make_unique<TerminalDisplay>();
    }
    no_display(error.empty()
                   ? "no display: start it on a desktop or in a terminal"
                   : "no display: the window failed (" + error + ") and this is not a terminal");
}

}  // namespace platform
