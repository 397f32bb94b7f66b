// Network peers for rotator tests, all on 127.0.0.1 at ports picked at run time: Hamlib's
// own rotctld with its dummy rotator, a listener that accepts and never answers, a peer that
// sends without end, one that answers as rotctld with a position of its choosing, and a port
// that refuses connections.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace testing_support {

// A TCP socket bound to a free port on 127.0.0.1; listening when `listen` is set.
class LocalPort {
  public:
    explicit LocalPort(bool listen) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
            (listen && ::listen(fd_, 16) != 0)) {
            throw std::runtime_error("no free port on 127.0.0.1");
        }
        port_ = ntohs(address.sin_port);
    }
    ~LocalPort() { ::close(fd_); }
    LocalPort(const LocalPort&) = delete;
    LocalPort& operator=(const LocalPort&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Connections complete (the kernel accepts them into the backlog) and nothing answers.
struct SilentListener : LocalPort {
    SilentListener() : LocalPort(true) {}
};

// Bound but not listening: every connection is refused.
struct RefusedPort : LocalPort {
    RefusedPort() : LocalPort(false) {}
};

// A process that serves the connections to a listener of its own, one after another, with
// `serve` (plain reads and sends only: it runs in a forked copy of a process with threads).
// It ends by itself after `life`.
class PeerProcess {
  public:
    template <class Serve>
    PeerProcess(std::chrono::seconds life, Serve serve) : listener_(true) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::alarm(static_cast<unsigned>(life.count()));
            for (;;) {
                const int client = ::accept(listener_.fd(), nullptr, nullptr);
                if (client < 0) {
                    ::_exit(1);
                }
                serve(client);
                ::close(client);
            }
        }
        if (pid_ < 0) {
            throw std::runtime_error("no process for a peer");
        }
    }
    ~PeerProcess() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    std::string address() const { return listener_.address(); }

  private:
    LocalPort listener_;
    pid_t pid_ = -1;
};

// Sends each connection `text` over and over, never reading, until the connection fails: as
// fast as it goes, or once every `pause`.
class StreamingPeer : public PeerProcess {
  public:
    StreamingPeer(const std::string& text, std::chrono::seconds life,
                  std::chrono::milliseconds pause = {})
        : PeerProcess(life, [block = repeated(text, pause),
                             between = timespec{0, static_cast<long>(pause.count()) * 1000000}](
                                int client) {
              while (::send(client, block.data(), block.size(), MSG_NOSIGNAL) > 0) {
                  ::nanosleep(&between, nullptr);
              }
          }) {}

  private:
    // Without a pause, the text is sent in blocks of 64 KiB.
    static std::string repeated(const std::string& text, std::chrono::milliseconds pause) {
        std::string block = text;
        while (pause.count() == 0 && block.size() < 65536) {
            block += text;
        }
        return block;
    }
};

// Answers as rotctld does: the state dump of its dummy rotator, "RPRT 0" to each command, and
// `position` (azimuth and elevation, a line each) to each position request.
class AnsweringPeer : public PeerProcess {
  public:
    AnsweringPeer(const std::string& position, std::chrono::seconds life)
        : PeerProcess(life, [position](int client) { answer(client, position.c_str()); }) {}

  private:
    // Line by line, until "q" or the end of the connection.
    static void answer(int client, const char* position) {
        static constexpr char kDump[] =
            "1\n1\nmin_az=-180.000000\nmax_az=450.000000\nmin_el=0.000000\nmax_el=90.000000\n"
            "south_zero=0\nrot_type=AzEl\ndone\n";
        char first = 0;
        bool line_start = true;
        char c = 0;
        while (::read(client, &c, 1) == 1) {
            if (line_start) {
                first = c;
            }
            line_start = c == '\n';
            if (!line_start) {
                continue;
            }
            const char* reply = first == '\\' ? kDump : first == 'p' ? position : "RPRT 0\n";
            if (first == 'q' || ::send(client, reply, std::strlen(reply), MSG_NOSIGNAL) < 0) {
                return;
            }
        }
    }
};

inline int free_port() {
    return RefusedPort().port();
}

// rotctld -m 1 (the dummy rotator) on 127.0.0.1:port, ready to take commands.
class Rotctld {
  public:
    explicit Rotctld(int port) : port_(port) {
        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string port_text = std::to_string(port);
            ::execlp("rotctld", "rotctld", "-m", "1", "-T", "127.0.0.1", "-t", port_text.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int tries = 0; tries < 250; ++tries) {
            if (accepts()) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        stop();
        throw std::runtime_error("rotctld did not start on port " + std::to_string(port));
    }
    ~Rotctld() { stop(); }
    Rotctld(const Rotctld&) = delete;
    Rotctld& operator=(const Rotctld&) = delete;

    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // Sends the dummy towards azimuth_deg (`rotctl -m 2 -r ADDRESS P AZ 0`); false when
    // rotctl fails.
    bool turn(double azimuth_deg) const {
        const std::string command = "rotctl -m 2 -r " + address() + " P " +
                                    std::to_string(azimuth_deg) + " 0 >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    // The azimuth `rotctl -m 2 -r ADDRESS p` reports, or a negative value below -1000 when it
    // reports none.
    double azimuth() const {
        const std::string command = "rotctl -m 2 -r " + address() + " p 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        double az = -9999;
        if (pipe != nullptr) {
            if (std::fscanf(pipe, "%lf", &az) != 1) {
                az = -9999;
            }
            ::pclose(pipe);
        }
        return az;
    }

  private:
    bool accepts() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }

    int port_;
    pid_t pid_ = -1;
};

}  // namespace testing_support
