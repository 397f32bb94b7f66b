// A display for unit tests: hands out a fixed list of keys and counts the waits. Running
// out of keys throws, so a test that waits once too often fails instead of hanging.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/headless/headless_display.h"
#include "platform/screen.h"

namespace testing_support {

class ScriptedDisplay : public platform::Display {
  public:
    explicit ScriptedDisplay(std::vector<platform::Key> keys) : keys_(std::move(keys)) {}

    void present(platform::ScreenMode mode, const platform::TextConsole&,
                 const platform::GraphicsSurface&) override {
        last_mode = mode;
        ++presents;
    }
    platform::Key wait_key() override {
        if (next_ >= keys_.size()) {
            throw std::runtime_error("test display: out of keys");
        }
        ++waits;
        return keys_[next_++];
    }
    void release() override { ++releases; }
    void set_title(const std::string& text) override { title = text; }
    void set_status_line(const std::string& text) override {
        status_line = text;
        ++status_line_sets;
    }
    void on_path_key(std::function<void(platform::PathKey)> handler) override {
        path_keys = std::move(handler);
        ++path_key_sets;
    }

    std::size_t remaining() const { return keys_.size() - next_; }

    platform::ScreenMode last_mode = platform::ScreenMode::text;
    int presents = 0;
    int waits = 0;
    int releases = 0;
    std::string title;
    std::string status_line;
    int status_line_sets = 0;
    std::function<void(platform::PathKey)> path_keys;
    int path_key_sets = 0;

  private:
    std::vector<platform::Key> keys_;
    std::size_t next_ = 0;
};

// Installs a scripted display with the keys of a key script (the replay tool's notation)
// and returns it for inspection; the shared screens start afresh.
inline ScriptedDisplay& use_keys(std::string_view script) {
    platform::text_screen() = platform::TextConsole{};
    platform::graphics_screen() = platform::GraphicsSurface{};
    platform::_wscroll = 1;
    auto display = std::make_unique<ScriptedDisplay>(platform::parse_key_script(script));
    ScriptedDisplay& ref = *display;
    platform::use_display(std::move(display));
    return ref;
}

}  // namespace testing_support
