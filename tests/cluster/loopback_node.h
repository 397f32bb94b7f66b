// A DX cluster node on 127.0.0.1 at a free port, playing a script: one list of steps for each
// connection it accepts, in order (the last one again for any later connection). It writes
// what each connection received to a pipe the test reads, ends by itself after its life, and
// is ended by its pid (testing_support::PeerProcess).
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/rotator_peers.h"

namespace testing_support {

struct NodeStep {
    enum Kind { send, read_line, hold, close } kind;
    std::string bytes;  // send: sent as one write, then a pause so that it arrives as one read
};
using NodeSession = std::vector<NodeStep>;

inline NodeStep send(std::string bytes) {
    return {NodeStep::send, std::move(bytes)};
}
inline const NodeStep kReadLine{NodeStep::read_line, {}};  // the client's line, LF included
inline const NodeStep kHold{NodeStep::hold, {}};           // reads until the client leaves
inline const NodeStep kClose{NodeStep::close, {}};

// Bytes as C would write them, for the transcript.
inline std::string escaped(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02x", u);
        text += c == '\r'              ? "\\r"
                : c == '\n'            ? "\\n"
                : u >= ' ' && u < 0x7f ? std::string(1, c)
                                       : code;
    }
    return text;
}

class LoopbackNode {
  public:
    explicit LoopbackNode(std::vector<NodeSession> sessions,
                          std::chrono::seconds life = std::chrono::seconds(30)) {
        if (::pipe(transcript_) != 0) {
            throw std::runtime_error("no pipe for the node's transcript");
        }
        peer_ = std::make_unique<PeerProcess>(
            life, [sessions = std::move(sessions), out = transcript_[1],
                   n = std::size_t{0}](int client) mutable {
                const NodeSession& session = sessions[std::min(n, sessions.size() - 1)];
                const std::string line = std::to_string(++n) + ": " + play(client, session) + "\n";
                if (::write(out, line.data(), line.size()) < 0) {
                    ::_exit(2);
                }
            });
        ::close(transcript_[1]);
        transcript_[1] = -1;
    }
    ~LoopbackNode() {
        peer_.reset();
        ::close(transcript_[0]);
    }

    std::string address_port() const {
        const std::string address = peer_->address();
        return address.substr(address.find(':') + 1);
    }

    // What the first `connections` connections received, a line each ("1: N0CALL\r\n"), once
    // they have ended; what there is after `span`.
    std::string transcript(std::size_t connections, std::chrono::milliseconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        while (static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) <
                   connections &&
               std::chrono::steady_clock::now() < until) {
            pollfd ready{transcript_[0], POLLIN, 0};
            if (::poll(&ready, 1, 50) == 1) {
                char buffer[4096];
                const ssize_t got = ::read(transcript_[0], buffer, sizeof buffer);
                if (got <= 0) {
                    break;
                }
                text_.append(buffer, static_cast<std::size_t>(got));
            }
        }
        return text_;
    }

  private:
    static std::string play(int client, const NodeSession& session) {
        std::string received;
        char c = 0;
        const timespec pause{0, 30 * 1000 * 1000};
        for (const NodeStep& step : session) {
            switch (step.kind) {
                case NodeStep::send:
                    ::send(client, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL);
                    ::nanosleep(&pause, nullptr);
                    break;
                case NodeStep::read_line:
                    while (::read(client, &c, 1) == 1) {
                        received += c;
                        if (c == '\n') {
                            break;
                        }
                    }
                    break;
                case NodeStep::hold:
                    while (::read(client, &c, 1) == 1) {
                        received += c;
                    }
                    break;
                case NodeStep::close:
                    return escaped(received);
            }
        }
        return escaped(received);
    }

    int transcript_[2] = {-1, -1};
    std::unique_ptr<PeerProcess> peer_;
    std::string text_;
};

}  // namespace testing_support
