#include "qrb/line_writer.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

struct LineWriter::Shared {
    struct Line {
        bool to_err;
        std::string text;
    };
    int out_fd;
    int err_fd;
    std::size_t capacity;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Line> lines;
    std::size_t dropped = 0;  // output lines dropped since standard error was last told
    bool writing = false;     // the thread holds a line it is writing
    bool ending = false;
    bool failed = false;
};

namespace {

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void run(const std::shared_ptr<LineWriter::Shared>& s) {
    std::unique_lock lock(s->mutex);
    for (;;) {
        s->changed.wait(lock, [&] { return s->ending || !s->lines.empty() || s->dropped != 0; });
        if (s->failed || (s->lines.empty() && s->dropped == 0)) {
            s->writing = false;
            s->changed.notify_all();
            if (s->ending || s->failed) {
                return;
            }
            continue;
        }
        LineWriter::Shared::Line line;
        if (s->dropped != 0) {
            line = {true, "talvoren-qrb: " + std::to_string(s->dropped) +
                              " lines dropped: the output was not read fast enough\n"};
            s->dropped = 0;
        } else {
            line = std::move(s->lines.front());
            s->lines.pop_front();
        }
        s->writing = true;
        lock.unlock();
        const bool ok = write_all(line.to_err ? s->err_fd : s->out_fd, line.text);
        lock.lock();
        s->writing = false;
        if (!ok) {
            s->failed = true;
            s->lines.clear();
        }
        s->changed.notify_all();
    }
}

}  // namespace

LineWriter::LineWriter(int out_fd, int err_fd, std::size_t capacity)
    : shared_(std::make_shared<Shared>()) {
    shared_->out_fd = out_fd;
    shared_->err_fd = err_fd;
    shared_->capacity = capacity;
    thread_ = std::thread(run, shared_);
}

LineWriter::~LineWriter() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->ending = true;
        shared_->changed.notify_all();
    }
    if (thread_.joinable()) {
        thread_.detach();  // finish() joined it, or it is held by a reader that takes nothing
    }
}

void LineWriter::out(std::string line) {
    put(false, std::move(line));
}

void LineWriter::err(std::string line) {
    put(true, std::move(line));
}

void LineWriter::put(bool to_err, std::string line) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->failed || shared_->ending) {
        return;
    }
    if (shared_->lines.size() >= shared_->capacity) {
        // The oldest output line goes; what standard error is told stays.
        for (auto it = shared_->lines.begin(); it != shared_->lines.end(); ++it) {
            if (!it->to_err) {
                shared_->lines.erase(it);
                ++shared_->dropped;
                break;
            }
        }
        if (shared_->lines.size() >= shared_->capacity) {
            shared_->lines.pop_front();
        }
    }
    shared_->lines.push_back({to_err, std::move(line) + "\n"});
    shared_->changed.notify_all();
}

bool LineWriter::failed() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->failed;
}

bool LineWriter::finish(std::chrono::milliseconds wait) {
    std::unique_lock lock(shared_->mutex);
    shared_->ending = true;
    shared_->changed.notify_all();
    const bool done = shared_->changed.wait_for(lock, wait, [&] {
        return shared_->failed ||
               (shared_->lines.empty() && shared_->dropped == 0 && !shared_->writing);
    });
    const bool ok = done && !shared_->failed;
    lock.unlock();
    if (done && thread_.joinable()) {
        thread_.join();
    }
    return ok;
}
