#pragma once

// Requests the X server refuses, queued on the connection of the window SDL has open or on
// one of the test's own, kept apart from the tests because Xlib's macros clash with
// GoogleTest's names.
namespace platform::x11_requests {

enum class Refused {
    // An event sent to a window that has just closed: what a late wake-up of SDL looks like.
    send_to_closed_window,
    // A closed window mapped: a fault of the program's own.
    map_closed_window,
};

// Queues the request; false when SDL has no window on an X server open.
bool queue_on_sdl_connection(Refused request);

// A connection of the test's own, whose answers are read only when asked: like SDL's second
// connection, which is read only when SDL closes it at quit.
class Connection {
  public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool open() const { return display_ != nullptr; }
    void queue(Refused request);
    // Waits for the server's answers to everything queued; errors go to the error handler.
    void read_answers();

  private:
    void* display_;
};

}  // namespace platform::x11_requests
