// Lines for standard output and standard error written by a thread of their own, so that a
// reader slow to take them never holds up the loop that reads the sockets. The queue is
// bounded: when it is full the oldest output line waiting goes, and standard error is told
// how many went.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Lines waiting at most; at a line a second that is several minutes of a stalled reader.
inline constexpr std::size_t kLinesWaiting = 1024;

class LineWriter {
  public:
    // Writes to the two descriptors (standard output's and standard error's).
    LineWriter(int out_fd, int err_fd, std::size_t capacity = kLinesWaiting);
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Queues one line (its newline is added); never waits for the writing. Safe from any
    // thread.
    void out(std::string line);
    void err(std::string line);

    // A write failed (the reader went away): nothing more is written.
    bool failed() const;

    // Writes what waits, for `wait` at the most; true when all of it was written. A reader
    // that takes nothing leaves the thread behind, to end with the process.
    bool finish(std::chrono::milliseconds wait);

    struct Shared;

  private:
    void put(bool to_err, std::string line);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
