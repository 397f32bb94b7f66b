// A pseudo-terminal for the terminal display's tests: the display writes to its slave side,
// the test reads everything written and types into it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "platform/terminal/terminal_graphics.h"

namespace platform {

// The master side of a pseudo-terminal, with everything the display writes collected.
class PseudoTerminal {
  public:
    PseudoTerminal(int columns, int rows) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            return;
        }
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        resize(columns, rows);
        reader_ = std::thread([this] { collect(); });
    }
    ~PseudoTerminal() {
        close_master();
        if (slave_ >= 0) {
            ::close(slave_);
        }
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return master_ >= 0 && slave_ >= 0; }
    int slave() const { return slave_; }

    // The window's size in cells and, where given, in pixels.
    void resize(int columns, int rows, int width = 0, int height = 0) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_xpixel = static_cast<unsigned short>(width);
        size.ws_ypixel = static_cast<unsigned short>(height);
        ::ioctl(master_, TIOCSWINSZ, &size);
    }
    void type(std::string_view bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Waits (a generous while, so a stuck display fails instead of hanging) until the output
    // holds `part` after position `from`; the position just past it, or npos.
    std::size_t wait_for(std::string_view part, std::size_t from = 0) {
        std::unique_lock lock(mutex_);
        std::size_t at = std::string::npos;
        changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            at = output_.find(part, from);
            return at != std::string::npos || done_;
        });
        return at == std::string::npos ? at : at + part.size();
    }
    std::string output() {
        const std::lock_guard lock(mutex_);
        return output_;
    }
    // The display then sees the terminal hang up.
    void close_master() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        if (reader_.joinable()) {
            reader_.join();
        }
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
    }

  private:
    void collect() {
        std::array<char, 4096> buffer{};
        for (;;) {
            pollfd fd{master_, POLLIN, 0};
            // Wakes now and then to notice that it is to stop.
            if (::poll(&fd, 1, 20) == 0) {
                const std::lock_guard lock(mutex_);
                if (stop_) {
                    break;
                }
                continue;
            }
            const ssize_t n = ::read(fd.fd, buffer.data(), buffer.size());
            if (n <= 0) {
                break;
            }
            const std::lock_guard lock(mutex_);
            output_.append(buffer.data(), static_cast<std::size_t>(n));
            changed_.notify_all();
        }
        const std::lock_guard lock(mutex_);
        done_ = true;
        changed_.notify_all();
    }

    int master_ = -1;
    int slave_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    bool done_ = false;
    bool stop_ = false;
};

// Answers the graphics query, once it has been sent, with `reply`.
inline std::future<void> answer_query(PseudoTerminal& pty, std::string reply) {
    return std::async(std::launch::async, [&pty, reply = std::move(reply)] {
        if (pty.wait_for(terminal::kGraphicsQuery) != std::string::npos) {
            pty.type(reply);
        }
    });
}

}  // namespace platform
