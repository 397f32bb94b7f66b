// A DX cluster node followed over telnet: connected to without blocking, its login prompt
// answered with the callsign, its spot lines read into stations, a dropped connection retried
// with growing pauses. It sends nothing but the login line. Driven by poll(), from a loop or a
// thread of the caller's; it never blocks longer than the caller lets it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cluster/bands.h"
#include "cluster/connector.h"
#include "cluster/spot.h"
#include "cluster/stations.h"
#include "cluster/telnet.h"
#include "platform/host/file_handle.h"

namespace cluster {

struct Timing {
    std::chrono::milliseconds connect{10000};     // each address's connect
    std::chrono::milliseconds first_retry{1000};  // the pause after the first failure
    std::chrono::milliseconds last_retry{30000};  // pauses double up to this one
};

struct ClientSetting {
    std::string host;  // a name, an IPv4 or an IPv6 address (without brackets)
    std::string port;
    std::string call;  // the login; a text is_login_call refuses is never sent
    BandSet bands;     // none: every band
    Timing timing;
};

struct HostPort {
    std::string host;  // without the brackets of an IPv6 address
    std::string port;
};

// "HOST:PORT", "[IPV6]:PORT" with a port of 1 to 65535; nothing for any other text.
std::optional<HostPort> parse_host_port(std::string_view text);

enum class EventKind {
    connected,        // the node answers (said again after each loss)
    station,          // a new station in the bands asked for
    connection_lost,  // the connection failed or ended; said once until connected again
    login_refused,    // the node did not take the login; the client has stopped
};

struct Event {
    EventKind kind;
    std::string text;  // what to tell the user (empty for a station); the node's own words
                       // in printable ASCII only
    Spot spot;         // station: the spot that named it
};

class Client {
  public:
    explicit Client(ClientSetting setting);
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client();

    // Does what is due and hands each event to `on_event`; returns once it has handed over
    // any, or after `wait` (zero: at once), also when stopped.
    void poll(std::chrono::milliseconds wait, const std::function<void(const Event&)>& on_event);

    // After a refused login: nothing more happens.
    bool stopped() const { return phase_ == Phase::refused; }

    // For a caller's own poll(2): the fd and events to wait for (-1 for none), and the time to
    // poll again at the latest (Clock::time_point::max() for none).
    int wait_fd(short* events) const;
    Clock::time_point wake_at() const;

  private:
    enum class Phase { waiting, connecting, talking, refused };
    using Sink = std::function<void(const Event&)>;

    void advance(Clock::time_point now, const Sink& on_event);
    void read(Clock::time_point now, const Sink& on_event);
    void take_line(std::string_view line, bool cut, Clock::time_point now, const Sink& on_event);
    void check_prompt(const Sink& on_event);
    void answer_prompt(const Sink& on_event);
    void flush();
    void end_connection(std::string reason, Clock::time_point now, const Sink& on_event);
    void refuse(std::string_view said, const Sink& on_event);

    ClientSetting setting_;
    std::string name_;  // "HOST:PORT" as the user reads it
    Phase phase_ = Phase::waiting;
    Clock::time_point retry_at_{};
    std::chrono::milliseconds pause_;
    std::optional<Connector> connector_;
    UniqueFd socket_;
    TelnetFilter filter_;
    std::string output_;      // the login line, while not all of it is sent
    bool said_up_ = false;    // "connected" said since the last loss
    bool said_down_ = false;  // the loss said since the last "connected"
    bool login_sent_ = false;
    bool heard_after_login_ = false;
    std::string refusal_;    // the first words of refusal after the login, printable
    bool accepted_ = false;  // a spot came: the login was taken
    std::unique_ptr<RecentStations> recent_;
};

}  // namespace cluster
