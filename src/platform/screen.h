// The one text screen, the one graphics screen and the display that shows them, shared by
// the console and graphics calls.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/display.h"

namespace platform {

TextConsole& text_screen();
GraphicsSurface& graphics_screen();
// Which screen the display shows: graphics between initgraph and closegraph.
bool graphics_active();
void set_graphics_active(bool active);

// Installs the display the program runs on; it must be set before the first key is read.
void use_display(std::unique_ptr<Display> display);

// Shows the active screen and waits for one key press.
Key read_key();
// The same, or nothing once stop() is true (Display::wait_key_unless): a station another
// thread hands over ends the wait, a key pressed before it wins.
std::optional<Key> read_key_unless(const std::function<bool()>& stop);

// The parts of the title after the screen's name, in the order they show.
enum class TitlePart { country_file, rotator, follower, grey_line };
inline constexpr std::size_t kTitleParts = 4;

// The title the display shows: "Talvoren: SCREEN", followed by " | STATUS" for each part
// that is set, in the order of TitlePart (other parts of the product report there, the
// rotator for one). An empty screen gives "Talvoren" alone.
void set_screen_title(const std::string& screen);
void set_title_status(TitlePart part, const std::string& status);
std::string screen_title();
// set_title_status from any thread (the rotator reports from its own): the status is shown
// from the program's thread, while it waits for a key (the display is woken for it) or
// before it next waits for one.
void post_title_status(TitlePart part, const std::string& status);
// The same for the part of that name: "cty", "rotator", "follow" or "greyline"; another
// name sets nothing.
void set_title_status(const std::string& source, const std::string& status);
void post_title_status(const std::string& source, const std::string& status);

// The parts after the screen's name, joined as in the title: "rotator: at 79°".
std::string title_status();
// Whether the display also shows title_status() as a status line of its own, where the
// title is not seen (full screen, tmux): only while a setting that reports there is given.
void show_status_line(bool on);

// While a handler is set, the display answers the path keys itself by calling it inside the
// wait for a key (Display::on_path_key); an empty handler gives them back.
void take_path_keys(std::function<void(PathKey)> handler);

// Hands the screen back to the caller; later output goes straight to standard output.
void release_display();

}  // namespace platform
