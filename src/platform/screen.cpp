#include "platform/screen.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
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
    std::map<std::string, std::string> statuses;  // by source, so the order is fixed
    // Guards `posted`, and the display and `released` as other threads see them (the
    // program's thread changes both only while holding it).
    std::mutex posted_mutex;
    std::map<std::string, std::string> posted;  // statuses from other threads, not yet shown
};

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
    std::map<std::string, std::string> posted;
    {
        std::lock_guard lock(s.posted_mutex);
        posted.swap(s.posted);
    }
    for (const auto& [source, status] : posted) {
        set_title_status(source, status);
    }
}
}  // namespace

void use_display(std::unique_ptr<Display> display) {
    Screens& s = screens();
    if (display) {
        // A status posted while the display waits for a key shows without one.
        display->on_wake(show_posted_statuses);
    }
    std::unique_ptr<Display> previous;
    {
        std::lock_guard lock(s.posted_mutex);
        previous = std::exchange(s.display, std::move(display));
        s.released = false;
    }
}

Key read_key() {
    Screens& s = screens();
    show_posted_statuses();
    if (!s.display || s.released) {
        // A key asked for with nothing to show the screen on can never arrive.
        std::fputs("talvoren: no display to read keys from\n", stderr);
        std::exit(1);
    }
    s.display->present(s.in_graphics ? ScreenMode::graphics : ScreenMode::text, s.text, s.graphics);
    return s.display->wait_key();
}

std::string screen_title() {
    const Screens& s = screens();
    std::string title = "Talvoren";
    if (!s.screen_name.empty()) {
        title += ": " + s.screen_name;
    }
    for (const auto& [source, status] : s.statuses) {
        if (!status.empty()) {
            title += " | " + status;
        }
    }
    return title;
}

namespace {
void show_title() {
    Screens& s = screens();
    if (s.display && !s.released) {
        s.display->set_title(screen_title());
    }
}
}  // namespace

void set_screen_title(const std::string& screen) {
    screens().screen_name = screen;
    show_title();
}

void set_title_status(const std::string& source, const std::string& status) {
    screens().statuses[source] = status;
    show_title();
}

void post_title_status(const std::string& source, const std::string& status) {
    Screens& s = screens();
    std::lock_guard lock(s.posted_mutex);
    s.posted[source] = status;
    if (s.display && !s.released) {
        s.display->wake();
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
