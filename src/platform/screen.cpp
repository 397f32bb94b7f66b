#include "platform/screen.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace platform {
namespace {

struct Screens {
    TextConsole text;
    GraphicsSurface graphics;
    std::unique_ptr<Display> display;
    bool released = false;
    bool in_graphics = false;
    std::string screen_name;
    std::array<std::string, kTitleParts> statuses;  // by TitlePart
    bool status_line = false;
    std::function<void(PathKey)> path_keys;
    // Guards `posted`, and the display and `released` as other threads see them (the
    // program's thread changes both only while holding it).
    std::mutex posted_mutex;
    // Statuses from other threads, not yet shown.
    std::array<std::optional<std::string>, kTitleParts> posted;
};

// The parts by name, for callers that name them.
constexpr std::array<std::string_view, kTitleParts> kPartNames = {"cty", "rotator", "follow",
                                                                  "greyline"};

std::optional<TitlePart> part_named(std::string_view name) {
    for (std::size_t i = 0; i < kPartNames.size(); ++i) {
        if (kPartNames[i] == name) {
            return static_cast<TitlePart>(i);
        }
    }
    return std::nullopt;
}

Screens& screens() {
    static Screens instance;
    return instance;
}

}  // namespace

TextConsole& text_screen() {
    return screens().text;
}
GraphicsSurface& graphics_screen() {
    return screens().graphics;
}
bool graphics_active() {
    return screens().in_graphics;
}
void set_graphics_active(bool active) {
    screens().in_graphics = active;
}

namespace {
// What other threads posted, shown from this one.
void show_posted_statuses() {
    Screens& s = screens();
    std::array<std::optional<std::string>, kTitleParts> posted;
    {
        std::lock_guard lock(s.posted_mutex);
        posted.swap(s.posted);
    }
    for (std::size_t i = 0; i < posted.size(); ++i) {
        if (posted[i]) {
            set_title_status(static_cast<TitlePart>(i), *posted[i]);
        }
    }
}
}  // namespace

void use_display(std::unique_ptr<Display> display) {
    Screens& s = screens();
    if (display) {
        // A status posted while the display waits for a key shows without one.
        display->on_wake(show_posted_statuses);
        if (s.path_keys) {
            display->on_path_key(s.path_keys);
        }
    }
    std::unique_ptr<Display> previous;
    {
        std::lock_guard lock(s.posted_mutex);
        previous = std::exchange(s.display, std::move(display));
        s.released = false;
    }
}

namespace {
Display& presented_display() {
    Screens& s = screens();
    show_posted_statuses();
    if (!s.display || s.released) {
        // A key asked for with nothing to show the screen on can never arrive.
        std::fputs("talvoren: no display to read keys from\n", stderr);
        std::exit(1);
    }
    s.display->present(s.in_graphics ? ScreenMode::graphics : ScreenMode::text, s.text, s.graphics);
    return *s.display;
}
}  // namespace

Key read_key() {
    return presented_display().wait_key();
}

std::optional<Key> read_key_unless(const std::function<bool()>& stop) {
    return presented_display().wait_key_unless(stop);
}

std::string title_status() {
    std::string status;
    for (const std::string& part : screens().statuses) {
        if (!part.empty()) {
            status += status.empty() ? part : " | " + part;
        }
    }
    return status;
}

std::string screen_title() {
    const Screens& s = screens();
    std::string title = "Talvoren";
    if (!s.screen_name.empty()) {
        title += ": " + s.screen_name;
    }
    if (const std::string status = title_status(); !status.empty()) {
        title += " | " + status;
    }
    return title;
}

namespace {
void show_title() {
    Screens& s = screens();
    if (s.display && !s.released) {
        s.display->set_title(screen_title());
        if (s.status_line) {
            s.display->set_status_line(title_status());
        }
    }
}
}  // namespace

void set_screen_title(const std::string& screen) {
    screens().screen_name = screen;
    show_title();
}

void set_title_status(TitlePart part, const std::string& status) {
    screens().statuses[static_cast<std::size_t>(part)] = status;
    show_title();
}

void set_title_status(const std::string& source, const std::string& status) {
    if (const std::optional<TitlePart> part = part_named(source)) {
        set_title_status(*part, status);
    }
}

void post_title_status(TitlePart part, const std::string& status) {
    Screens& s = screens();
    std::lock_guard lock(s.posted_mutex);
    s.posted[static_cast<std::size_t>(part)] = status;
    if (s.display && !s.released) {
        s.display->wake();
    }
}

void post_title_status(const std::string& source, const std::string& status) {
    if (const std::optional<TitlePart> part = part_named(source)) {
        post_title_status(*part, status);
    }
}

void show_status_line(bool on) {
    Screens& s = screens();
    if (s.status_line == on) {
        return;
    }
    s.status_line = on;
    if (s.display && !s.released) {
        s.display->set_status_line(on ? title_status() : std::string());
    }
}

void take_path_keys(std::function<void(PathKey)> handler) {
    Screens& s = screens();
    s.path_keys = std::move(handler);
    if (s.display && !s.released) {
        s.display->on_path_key(s.path_keys);
    }
}

void release_display() {
    Screens& s = screens();
    if (s.display && !s.released) {
        std::lock_guard lock(s.posted_mutex);
        s.display->release();
        s.released = true;
    }
}

}  // namespace platform
