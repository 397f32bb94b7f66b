#include "follow/station_feed.h"

#include <algorithm>
#include <chrono>

namespace follow {
namespace {

constexpr std::string_view kClusterWord = "cluster:";

template <std::size_t N>
void copy_text(std::string_view text, std::array<char, N>& out) {
    out.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), N - 1), out.begin());
}

FeedEventKind kind_of(EventKind kind) {
    switch (kind) {
        case EventKind::settled:
            return FeedEventKind::settled;
        case EventKind::refined:
            return FeedEventKind::refined;
        case EventKind::logged:
            return FeedEventKind::logged;
        case EventKind::closed:
            return FeedEventKind::closed;
        case EventKind::silent:
            return FeedEventKind::silent;
        case EventKind::back:
            break;
    }
    return FeedEventKind::back;
}

FeedEventKind kind_of(cluster::EventKind kind) {
    switch (kind) {
        case cluster::EventKind::connected:
            return FeedEventKind::connected;
        case cluster::EventKind::station:
            return FeedEventKind::settled;
        case cluster::EventKind::connection_lost:
            return FeedEventKind::connection_lost;
        case cluster::EventKind::login_refused:
            break;
    }
    return FeedEventKind::login_refused;
}

}  // namespace

std::optional<StationFeed> StationFeed::open(std::string_view word, const FeedOptions& options,
                                             std::string* error) {
    if (word.starts_with(kClusterWord)) {
        const auto node = cluster::parse_host_port(word.substr(kClusterWord.size()));
        if (!node) {
            *error = "cluster:HOST:PORT needs a host and a TCP port from 1 to 65535";
            return std::nullopt;
        }
        cluster::ClientSetting setting{node->host, node->port, options.call, options.bands,
                                       options.cluster_timing};
        StationFeed feed(FeedKind::cluster, "");
        feed.client_ = std::make_unique<cluster::Client>(std::move(setting));
        feed.node_ = std::string(word.substr(kClusterWord.size()));
        feed.label_ = "cluster " + feed.node_;
        return feed;
    }
    const auto source = parse_wsjtx_source(word, error);
    if (!source) {
        if (!word.starts_with("wsjtx")) {
            *error = "not wsjtx, wsjtx:PORT, wsjtx:ADDRESS:PORT or cluster:HOST:PORT";
        }
        return std::nullopt;
    }
    auto follower = Follower::open(*source, options.timing, error);
    if (!follower) {
        return std::nullopt;
    }
    StationFeed feed(FeedKind::wsjtx, "WSJT-X");
    feed.follower_.emplace(std::move(*follower));
    return feed;
}

std::string StationFeed::label_of(const FeedEvent& event) const {
    return kind_ == FeedKind::cluster ? label_ : std::string(event.id.data());
}

void StationFeed::poll(Clock::time_point now, std::vector<FeedEvent>& events) {
    if (follower_) {
        tracked_.clear();
        follower_->poll(now, tracked_);
        for (const Event& e : tracked_) {
            events.push_back({kind_of(e.kind), e.id, e.station, e.followed, event_text(e)});
        }
        return;
    }
    client_->poll(std::chrono::milliseconds(0), [&](const cluster::Event& e) {
        FeedEvent event{kind_of(e.kind), {}, {}, e.kind == cluster::EventKind::station, e.text};
        copy_text(node_, event.id);
        if (e.kind == cluster::EventKind::station) {
            copy_text(e.spot.dx_call.data(), event.station.call);
            copy_text(e.spot.dx_grid.data(), event.station.grid);
            event.text = "spotted " + std::string(e.spot.dx_call.data());
        }
        events.push_back(std::move(event));
    });
}

pollfd StationFeed::wait_on() const {
    pollfd wait{-1, POLLIN, 0};
    if (follower_) {
        wait.fd = follower_->fd();
    } else {
        wait.fd = client_->wait_fd(&wait.events);
    }
    return wait;
}

Clock::time_point StationFeed::next_due() const {
    return follower_ ? follower_->next_due() : client_->wake_at();
}

const char* feed_kind_name(FeedKind kind) {
    return kind == FeedKind::cluster ? "cluster" : "wsjtx";
}

}  // namespace follow
