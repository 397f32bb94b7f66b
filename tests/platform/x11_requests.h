#pragma once

// Requests the X server refuses, queued on the connection of the window SDL has open, kept
// apart from the tests because Xlib's macros clash with GoogleTest's names.
namespace platform::x11_requests {

enum class Refused {
    // An event sent to a window that has just closed: what a late wake-up of SDL looks like.
    send_to_closed_window,
    // A closed window mapped: a fault of the program's own.
    map_closed_window,
};

// Queues the request; false when SDL has no window on an X server open.
bool queue_on_sdl_connection(Refused request);

}  // namespace platform::x11_requests
