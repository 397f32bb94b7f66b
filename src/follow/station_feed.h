// The stations the operator works or a cluster spots, from whichever source the user names:
// `wsjtx` (also `wsjtx:PORT`, `wsjtx:ADDRESS:PORT`) for WSJT-X and JTDX over UDP, or
// `cluster:HOST:PORT` for a DX cluster node over telnet. One kind of event for both, so that
// talvoren-qrb and the program follow either alike.
//
// poll() never waits and never sends anything to WSJT-X or JTDX; a loop that also reads keys
// waits on wait_on() beside them, until next_due() at the latest, and polls whenever either
// comes:
//
//   auto feed = follow::StationFeed::open(word, options, &error);  // nothing: error says why
//   pollfd fds[] = {feed->wait_on(), keys};
//   ::poll(fds, 2, milliseconds until feed->next_due());
//   feed->poll(follow::Clock::now(), events);
#pragma once

#include <poll.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cluster/client.h"
#include "follow/follower.h"

namespace follow {

enum class FeedKind : std::uint8_t { wsjtx, cluster };

struct FeedOptions {
    Timing timing;                   // WSJT-X and JTDX: the settle time and the silence
    std::string call;                // a cluster's login: the home station's callsign
    cluster::BandSet bands;          // a cluster's spots pass on these bands; none: all
    cluster::Timing cluster_timing;  // a cluster's connect and retry pauses
};

enum class FeedEventKind : std::uint8_t {
    settled,          // a new station: call and, when one came with it, grid
    refined,          // the grid of the station's call came, or changed
    logged,           // WSJT-X or JTDX logged a QSO; nothing turns
    closed,           // the instance ended
    silent,           // nothing heard from the instance for the silence
    back,             // heard again after silence
    connected,        // the cluster node answers (again)
    connection_lost,  // the connection failed or ended, retried; said once until connected
    login_refused,    // the node did not take the login; nothing more comes
};

struct FeedEvent {
    FeedEventKind kind;
    std::array<char, kIdBytes> id;  // the instance's id ("WSJT-X - B"); a cluster's HOST:PORT
    Station station;                // settled, refined, logged
    bool followed;                  // settled, refined: the station now followed
    std::string text;  // what happened in words, for a log line: "logged JA1ABC", "silent",
                       // "connection to HOST:PORT lost, retrying"
};

class StationFeed {
  public:
    // Listens to (WSJT-X) or starts connecting to (a cluster) the source the word names;
    // nothing, with a one-line reason in *error, for a word of no source or a UDP port that
    // cannot be had.
    static std::optional<StationFeed> open(std::string_view word, const FeedOptions& options,
                                           std::string* error);

    FeedKind kind() const { return kind_; }
    // For titles and lines: "WSJT-X", "cluster HOST:PORT".
    const std::string& label() const { return label_; }
    // Who an event is from, for its line: the instance's id, or "cluster HOST:PORT".
    std::string label_of(const FeedEvent& event) const;

    // Does what is due at `now` without waiting (a cluster keeps its own clock) and appends
    // what happened to `events`.
    void poll(Clock::time_point now, std::vector<FeedEvent>& events);

    // What to wait on beside the caller's own descriptors: fd -1 when there is nothing.
    pollfd wait_on() const;
    // The latest time to poll again; Clock::time_point::max() for whenever wait_on() is ready.
    Clock::time_point next_due() const;

    // WSJT-X only: datagrams read and bad ones dropped.
    FollowCounts counts() const { return follower_ ? follower_->counts() : FollowCounts{}; }

  private:
    StationFeed(FeedKind kind, std::string label) : kind_(kind), label_(std::move(label)) {}

    FeedKind kind_;
    std::string label_;
    std::string node_;  // a cluster's HOST:PORT
    std::optional<Follower> follower_;
    std::unique_ptr<cluster::Client> client_;
    std::vector<Event> tracked_;  // a poll's events of the tracker, reused
};

// The word's source in one word, for JSON: "wsjtx" or "cluster".
const char* feed_kind_name(FeedKind kind);

}  // namespace follow
