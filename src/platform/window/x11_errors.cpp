#include "platform/window/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace platform {
namespace {

XErrorHandler previous_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
    // SDL wakes its own event wait by sending an event to its window over a second
    // connection, and answers other clients' requests by sending to their windows. The X
    // server may read such a send only after the window has closed, as ours does at quit;
    // nothing is lost then, and Xlib's default would end the program with status 1.
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        return 0;
    }
    return previous_handler(display, error);
}

}  // namespace

void tolerate_closed_window_errors() {
    // The handler before the first call, Xlib's own, takes every other error; SDL's, which
    // hands errors on to whatever was installed before it, must never become it.
    const XErrorHandler current = XSetErrorHandler(on_x_error);
    if (previous_handler == nullptr) {
        previous_handler = current;
    }
}

}  // namespace platform
