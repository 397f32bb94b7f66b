// What shows the screens to the user and brings the keys back. The program never sees
// which display runs; it only draws into the two models.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/keys.h"
#include "platform/model/graphics_surface.h"
#include "platform/model/text_console.h"

namespace platform {

enum class ScreenMode { text, graphics };

// The keys that turn the rotator to the long path (Alt+L) and back to the short one (Alt+S).
enum class PathKey { long_path, short_path };

class Display {
  public:
    virtual ~Display() = default;

    // Show the screen of the given mode as the models now stand. Called before every wait
    // for a key; a display may keep the references to redraw (blink) while it waits.
    virtual void present(ScreenMode mode, const TextConsole& text,
                         const GraphicsSurface& graphics) = 0;

    // Block until the user presses a key.
    virtual Key wait_key() = 0;

    // The same, but also ending with no key once `stop` says so: stop is asked on the
    // program's thread before the wait and after each wake, and a key already pressed comes
    // first. A display that is never woken only asks before it waits.
    virtual std::optional<Key> wait_key_unless(const std::function<bool()>& stop) {
        if (stop()) {
            return std::nullopt;
        }
        return wait_key();
    }

    // Name the screen the user is on where the desktop or terminal shows a title. The text
    // always begins with "Talvoren"; see set_screen_title.
    virtual void set_title(const std::string& title) { (void)title; }

    // The status line: the title's parts after the screen's name, shown in a whole free row
    // or a black bar outside the picture where there is one, cut at its width; empty for
    // none. Set only while the user asked for it (show_status_line).
    virtual void set_status_line(const std::string& status) { (void)status; }

    // While a handler is set, the path keys are the display's own, as the window's Alt+Enter
    // is: wait_key runs the handler for each and goes on waiting, and the program never sees
    // them. An empty handler gives them back: they arrive as before.
    virtual void on_path_key(std::function<void(PathKey)> handler) { (void)handler; }

    // Hand the screen back to the caller before the program's last words go to standard
    // output. Nothing is presented afterwards.
    virtual void release() {}

    // What the display's own thread runs, inside wait_key, after a wake(): it may set the
    // title, and wait_key goes on waiting. Set before wait_key is first called.
    virtual void on_wake(std::function<void()> handler) { (void)handler; }

    // From any thread: makes a display blocked in wait_key run the on_wake handler soon,
    // never returning a key for it. A wake while no wait_key runs is handled in the next.
    // Displays without a title to show may ignore it.
    virtual void wake() {}
};

}  // namespace platform
