#include "platform/terminal/terminal_hold.h"

#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace platform::terminal {
namespace {

constexpr std::array<int, 6> kHandledSignals = {SIGINT,  SIGTERM, SIGHUP,
                                                SIGQUIT, SIGTSTP, SIGWINCH};

// The terminal held by the display in use, as the signal handlers see it. Changed only with
// the handled signals blocked.
struct Held {
    int input_fd = -1;
    int output_fd = -1;
    int wake_fd = -1;
    bool has_termios = false;
    termios saved{};
    termios raw{};
    std::string_view enter;
    std::string_view leave;
    std::array<struct sigaction, kHandledSignals.size()> previous{};
    std::array<bool, kHandledSignals.size()> installed{};
};

Held held;
// The terminal is in the program's modes (raw keyboard, our screen).
volatile std::sig_atomic_t held_active = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t resumed = 0;

// Async-signal-safe.
void write_raw(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Async-signal-safe: the caller's screen, cursor and keyboard modes come back.
void give_back() {
    if (held_active == 0) {
        return;
    }
    held_active = 0;
    write_raw(held.output_fd, held.leave);
    if (held.has_termios) {
        ::tcsetattr(held.input_fd, TCSAFLUSH, &held.saved);
    }
}

// Async-signal-safe.
void take_over() {
    if (held.has_termios) {
        ::tcsetattr(held.input_fd, TCSADRAIN, &held.raw);
    }
    write_raw(held.output_fd, held.enter);
    held_active = 1;
}

// Async-signal-safe: wakes a wait_key blocked in poll.
void wake() {
    if (held.wake_fd >= 0) {
        const char byte = 1;
        if (::write(held.wake_fd, &byte, 1) < 0) {
            // A full pipe already holds a wake-up.
        }
    }
}

void set_default_action(int sig) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
}

void on_ending_signal(int sig) {
    const int saved_errno = errno;
    give_back();
    set_default_action(sig);
    // Delivered once the handler returns, since the signal is blocked until then.
    ::raise(sig);
    errno = saved_errno;
}

void on_stop_signal(int sig) {
    const int saved_errno = errno;
    const bool was_active = held_active != 0;
    give_back();
    struct sigaction ours {};
    ::sigaction(sig, nullptr, &ours);
    set_default_action(sig);
    sigset_t stop{};
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    sigset_t old{};
    ::pthread_sigmask(SIG_UNBLOCK, &stop, &old);
    ::kill(::getpid(), sig);
    // Here again after SIGCONT.
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::sigaction(sig, &ours, nullptr);
    if (was_active) {
        take_over();
        resumed = 1;
        wake();
    }
    errno = saved_errno;
}

void on_resize_signal(int) {
    const int saved_errno = errno;
    resized = 1;
    wake();
    errno = saved_errno;
}

sigset_t handled_signal_set() {
    sigset_t set{};
    sigemptyset(&set);
    for (const int sig : kHandledSignals) {
        sigaddset(&set, sig);
    }
    return set;
}

// Signals the program already handles or ignores are left alone.
void install_handlers() {
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        const int sig = kHandledSignals[i];
        held.installed[i] = false;
        if (::sigaction(sig, nullptr, &held.previous[i]) != 0 ||
            (held.previous[i].sa_flags & SA_SIGINFO) != 0 ||
            held.previous[i].sa_handler != SIG_DFL) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = sig == SIGTSTP    ? on_stop_signal
                            : sig == SIGWINCH ? on_resize_signal
                                              : on_ending_signal;
        action.sa_mask = handled_signal_set();
        action.sa_flags = SA_RESTART;
        held.installed[i] = ::sigaction(sig, &action, nullptr) == 0;
    }
}

void uninstall_handlers() {
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        if (held.installed[i]) {
            ::sigaction(kHandledSignals[i], &held.previous[i], nullptr);
            held.installed[i] = false;
        }
    }
}

// Blocks the handled signals for its lifetime, so the handlers never see `held` half changed.
class SignalsBlocked {
  public:
    SignalsBlocked() {
        const sigset_t set = handled_signal_set();
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

  private:
    sigset_t old_{};
};

}  // namespace

bool hold_terminal(int input_fd, int output_fd, int wake_fd, std::string_view enter,
                   std::string_view leave) {
    const SignalsBlocked blocked;
    held = Held{};
    held.input_fd = input_fd;
    held.output_fd = output_fd;
    held.wake_fd = wake_fd;
    held.has_termios = ::tcgetattr(input_fd, &held.saved) == 0;
    if (held.has_termios) {
        held.raw = held.saved;
        ::cfmakeraw(&held.raw);
        // Ctrl-C and Ctrl-Z keep working; the handlers give the terminal back first.
        held.raw.c_lflag |= ISIG;
    }
    held.enter = enter;
    held.leave = leave;
    resized = 0;
    resumed = 0;
    install_handlers();
    take_over();
    // Also on exit() from anywhere, before the display's own destructor might run.
    [[maybe_unused]] static const bool at_exit_registered = std::atexit(give_back) == 0;
    return held.has_termios;
}

void set_leaving(std::string_view leave) {
    const SignalsBlocked blocked;
    held.leave = leave;
}

void release_terminal() {
    const SignalsBlocked blocked;
    give_back();
    uninstall_handlers();
    held.wake_fd = -1;
}

bool redraw_due() {
    return resized != 0 || resumed != 0;
}

bool take_redraw() {
    const bool due = redraw_due();
    resized = 0;
    resumed = 0;
    return due;
}

}  // namespace platform::terminal
