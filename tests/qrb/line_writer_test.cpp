// The output thread of talvoren-qrb --follow: lines in their order, a reader that takes
// nothing never holding up the caller, the oldest output lines dropped with a note, and a
// reader gone told as a failure.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "qrb/line_writer.h"

namespace {

using namespace std::chrono_literals;

struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fd), 0); }
    ~Pipe() {
        close_end(0);
        close_end(1);
    }
    void close_end(int k) {
        if (fd[k] >= 0) {
            ::close(fd[k]);
            fd[k] = -1;
        }
    }
    // Everything written, once the write end is closed.
    std::string drain() {
        std::string text;
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd[0], buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }
};

TEST(LineWriter, WritesEachLineToItsStreamInOrder) {
    Pipe out;
    Pipe err;
    {
        LineWriter writer(out.fd[1], err.fd[1]);
        writer.out("one");
        writer.err("note");
        writer.out("two");
        EXPECT_TRUE(writer.finish(5s));
        EXPECT_FALSE(writer.failed());
    }
    out.close_end(1);
    err.close_end(1);
    EXPECT_EQ(out.drain(), "one\ntwo\n");
    EXPECT_EQ(err.drain(), "note\n");
}

TEST(LineWriter, AReaderThatTakesNothingLosesTheOldestLinesNotTheNewest) {
    Pipe out;
    Pipe err;
    const std::string filler(1000, 'x');
    constexpr int kLines = 2000;  // 2 MB: far more than the pipe holds
    LineWriter writer(out.fd[1], err.fd[1], 8);
    for (int k = 0; k < kLines; ++k) {
        writer.out(std::to_string(k) + " " + filler);  // returns although nobody reads
    }
    writer.out("last");
    EXPECT_FALSE(writer.failed());
    // The reader comes back: what waited comes out, the newest line last, after the note.
    ::fcntl(out.fd[0], F_SETFL, O_NONBLOCK);
    std::string text;
    char buffer[65536];
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!text.ends_with("last\n") && std::chrono::steady_clock::now() < until) {
        pollfd ready{out.fd[0], POLLIN, 0};
        if (::poll(&ready, 1, 100) == 1) {
            const ssize_t n = ::read(out.fd[0], buffer, sizeof buffer);
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    EXPECT_TRUE(writer.finish(5s));
    // The lines that came are in their order, the last ones among them, and the note counts
    // every one that did not.
    int written = 0;
    int previous = -1;
    for (std::size_t at = 0; at < text.size() && text.compare(at, 5, "last\n") != 0;) {
        const int k = std::stoi(text.substr(at));
        EXPECT_GT(k, previous);
        previous = k;
        ++written;
        at = text.find('\n', at) + 1;
    }
    EXPECT_EQ(previous, kLines - 1);
    EXPECT_LT(written, kLines / 2);
    err.close_end(1);
    const std::string notes = err.drain();
    const std::string note = " lines dropped: the output was not read fast enough\n";
    int dropped = 0;
    for (std::size_t at = 0; at < notes.size();) {
        ASSERT_EQ(notes.compare(at, 14, "talvoren-qrb: "), 0) << notes;
        std::size_t digits = 0;
        dropped += std::stoi(notes.substr(at + 14), &digits);
        ASSERT_EQ(notes.compare(at + 14 + digits, note.size(), note), 0) << notes;
        at += 14 + digits + note.size();
    }
    EXPECT_EQ(dropped, kLines - written);
}

TEST(LineWriter, AReaderGoneIsAFailure) {
    ::signal(SIGPIPE, SIG_IGN);  // as talvoren-qrb --follow has it
    Pipe out;
    Pipe err;
    out.close_end(0);
    LineWriter writer(out.fd[1], err.fd[1]);
    writer.out("nobody reads this");
    EXPECT_FALSE(writer.finish(5s));
    EXPECT_TRUE(writer.failed());
}

}  // namespace
