#include "cluster/client.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "cluster/login.h"

namespace cluster {
namespace {

constexpr std::size_t kReadBytes = 4096;
constexpr int kReadsAtOnce = 16;  // then the caller has its turn again
constexpr std::chrono::milliseconds kLookupPoll{10};
constexpr std::size_t kSaidBytes = 80;

// The node's words as the user may be shown them: printable ASCII, no longer than a line.
std::string printable(std::string_view said) {
    std::string text;
    for (const char c : said) {
        if (c >= ' ' && c <= '~' && text.size() < kSaidBytes) {
            text += c;
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// TCP's own probes find a node gone without a word (a NAT that forgot the connection) within
// about two minutes; they carry no data, so the node still hears nothing but the login.
void keep_alive(int fd) {
    const int on = 1;
    const int idle_s = 60;
    const int interval_s = 10;
    const int probes = 6;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle_s, sizeof idle_s);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval_s, sizeof interval_s);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

}  // namespace

std::optional<HostPort> parse_host_port(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view host = text.substr(0, colon);
    const std::string_view port = text.substr(colon + 1);
    if (host.starts_with('[') && host.ends_with(']')) {
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string_view::npos) {
        return std::nullopt;  // an IPv6 address takes brackets
    }
    int number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (host.empty() || host.find_first_of("[] \t") != std::string_view::npos ||
        error != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return HostPort{std::string(host), std::to_string(number)};
}

Client::Client(ClientSetting setting)
    : setting_(std::move(setting)),
      name_(setting_.host.find(':') != std::string::npos
                ? "[" + setting_.host + "]:" + setting_.port
                : setting_.host + ":" + setting_.port),
      pause_(setting_.timing.first_retry),
      recent_(std::make_unique<RecentStations>()) {}

Client::~Client() = default;

void Client::poll(std::chrono::milliseconds wait,
                  const std::function<void(const Event&)>& on_event) {
    bool handed = false;
    const Sink sink = [&](const Event& event) {
        handed = true;
        on_event(event);
    };
    const Clock::time_point until = Clock::now() + wait;
    for (;;) {
        advance(Clock::now(), sink);
        const Clock::time_point now = Clock::now();
        if (handed || now >= until) {
            return;
        }
        const auto left = std::min(until, wake_at()) - now;
        const auto sleep_ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        pollfd ready{-1, 0, 0};
        ready.fd = wait_fd(&ready.events);
        ::poll(&ready, 1, static_cast<int>(std::clamp<long long>(sleep_ms, 0, 60000)));
    }
}

int Client::wait_fd(short* events) const {
    if (phase_ == Phase::talking) {
        *events = static_cast<short>(POLLIN | (output_.empty() ? 0 : POLLOUT));
    } else {
        *events = POLLOUT;  // a connect under way
    }
    return phase_ == Phase::talking || phase_ == Phase::connecting ? socket_.get() : -1;
}

Clock::time_point Client::wake_at() const {
    switch (phase_) {
        case Phase::waiting:
            return retry_at_;
        case Phase::connecting:
            return socket_.get() >= 0 ? connector_->deadline() : Clock::now() + kLookupPoll;
        case Phase::talking:
        case Phase::refused:
            break;
    }
    return Clock::time_point::max();
}

void Client::advance(Clock::time_point now, const Sink& on_event) {
    if (phase_ == Phase::waiting && now >= retry_at_) {
        connector_.emplace(setting_.host, setting_.port, setting_.timing.connect);
        phase_ = Phase::connecting;
    }
    if (phase_ == Phase::connecting) {
        switch (connector_->step(now, socket_)) {
            case Connector::Progress::pending:
                return;
            case Connector::Progress::failed:
                end_connection(connector_->error(), now, on_event);
                return;
            case Connector::Progress::connected:
                connector_.reset();
                keep_alive(socket_.get());
                reset_telnet(filter_);
                output_.clear();
                login_sent_ = heard_after_login_ = accepted_ = false;
                refusal_.clear();
                phase_ = Phase::talking;
                break;
        }
    }
    if (phase_ == Phase::talking) {
        read(now, on_event);
    }
}

void Client::read(Clock::time_point now, const Sink& on_event) {
    std::array<char, kReadBytes> buffer{};
    for (int reads = 0; reads < kReadsAtOnce && phase_ == Phase::talking; ++reads) {
        const ssize_t got = ::recv(socket_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            break;
        }
        if (got <= 0) {
            end_connection(got == 0 ? "closed by the node" : std::strerror(errno), now, on_event);
            return;
        }
        if (!said_up_) {
            said_up_ = true;
            said_down_ = false;
            on_event({EventKind::connected, "connected to " + name_, {}});
        }
        feed_telnet(filter_, {buffer.data(), static_cast<std::size_t>(got)},
                    [&](std::string_view line, bool cut) { take_line(line, cut, now, on_event); });
        if (phase_ == Phase::talking) {
            check_prompt(on_event);
        }
    }
    if (phase_ == Phase::talking) {
        flush();
    }
}

void Client::take_line(std::string_view line, bool cut, Clock::time_point now,
                       const Sink& on_event) {
    if (phase_ != Phase::talking || cut) {
        return;  // a spot cut short cannot be read whole
    }
    if (const std::optional<Spot> spot = parse_spot(line)) {
        accepted_ = true;
        pause_ = setting_.timing.first_retry;
        if (passes(setting_.bands, spot->frequency_khz) && note_station(*recent_, *spot, now)) {
            on_event({EventKind::station, "", *spot});
        }
        return;
    }
    if (login_sent_ && !accepted_) {
        heard_after_login_ = true;
        if (refusal_.empty() && is_login_refusal(line)) {
            refusal_ = printable(line);
        }
        if (is_login_prompt(line) || is_password_prompt(line)) {
            refuse(line, on_event);
        }
        return;
    }
    if (!login_sent_ && is_login_prompt(line)) {
        answer_prompt(on_event);
    }
}

void Client::check_prompt(const Sink& on_event) {
    const std::string_view text = pending_text(filter_);
    if (!login_sent_ && is_login_prompt(text)) {
        drop_pending(filter_);
        answer_prompt(on_event);
    } else if (login_sent_ && !accepted_ && (is_login_prompt(text) || is_password_prompt(text))) {
        // A second prompt, or one for a password, waits for an answer this client has not.
        refuse(text, on_event);
    }
}

void Client::answer_prompt(const Sink& on_event) {
    login_sent_ = true;
    if (!is_login_call(setting_.call)) {
        refuse("", on_event);
        return;
    }
    output_ = setting_.call + "\r\n";
}

void Client::flush() {
    while (!output_.empty()) {
        const ssize_t sent =
            ::send(socket_.get(), output_.data(), output_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent <= 0) {
            return;  // later, or the read finds the connection gone
        }
        output_.erase(0, static_cast<std::size_t>(sent));
    }
}

void Client::end_connection(std::string reason, Clock::time_point now, const Sink& on_event) {
    // Closed before a spot came: the node said why, or said nothing after the login.
    if (phase_ == Phase::talking && login_sent_ && !accepted_ &&
        (!heard_after_login_ || !refusal_.empty())) {
        refuse("", on_event);
        return;
    }
    socket_.reset();
    connector_.reset();
    if (!said_down_) {
        said_down_ = true;
        const bool was_up = said_up_;
        said_up_ = false;
        on_event({EventKind::connection_lost,
                  was_up ? "connection to " + name_ + " lost, retrying"
                         : "cannot connect to " + name_ + " (" + reason + "), retrying",
                  {}});
    }
    phase_ = Phase::waiting;
    retry_at_ = now + pause_;
    pause_ = std::min(pause_ * 2, setting_.timing.last_retry);
}

void Client::refuse(std::string_view said, const Sink& on_event) {
    socket_.reset();
    connector_.reset();
    phase_ = Phase::refused;
    // The node's refusal, if it gave one, says more than the prompt that came after it.
    const std::string words = refusal_.empty() ? printable(said) : refusal_;
    on_event({EventKind::login_refused,
              !is_login_call(setting_.call)
                  ? "no callsign to log in to " + name_ + " with"
                  : "login to " + name_ + " refused" +
                        (words.empty() ? std::string(" (connection closed)") : ": " + words),
              {}});
}

}  // namespace cluster
