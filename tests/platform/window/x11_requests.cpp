#include "x11_requests.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform::x11_requests {
namespace {

void queue_on(::Display* display, Refused request) {
    const ::Window gone =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    if (request == Refused::send_to_closed_window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = gone;
        event.xclient.format = 32;
        XSendEvent(display, gone, False, NoEventMask, &event);
    } else {
        XMapWindow(display, gone);
    }
    XFlush(display);
}

}  // namespace

bool queue_on_sdl_connection(Refused request) {
    ::Display* display = nullptr;
    for (Uint32 id = 1; id < 64 && display == nullptr; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
            info.subsystem == SDL_SYSWM_X11) {
            display = info.info.x11.display;
        }
    }
    if (display == nullptr) {
        return false;
    }
    queue_on(display, request);
    return true;
}

Connection::Connection() : display_(XOpenDisplay(nullptr)) {}

Connection::~Connection() {
    if (display_ != nullptr) {
        XCloseDisplay(static_cast<::Display*>(display_));
    }
}

void Connection::queue(Refused request) {
    queue_on(static_cast<::Display*>(display_), request);
}

void Connection::read_answers() {
    XSync(static_cast<::Display*>(display_), False);
}

}  // namespace platform::x11_requests
