#include "ui/following.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/console.h"
#include "platform/host/file_handle.h"
#include "platform/screen.h"
#include "ui/callsign_search.h"
#include "ui/state.h"

bool followed_station_due;

namespace {

using follow::Clock;

void show_status(const std::string& status) {
    platform::post_title_status(platform::TitlePart::follower, status);
}

class FeedSource : public FollowSource {
  public:
    explicit FeedSource(follow::StationFeed feed) : feed_(std::move(feed)) {}
    std::string label() const override { return feed_.label(); }
    pollfd wait_on() const override { return feed_.wait_on(); }
    Clock::time_point next_due() const override { return feed_.next_due(); }
    void poll(Clock::time_point now, std::vector<follow::FeedEvent>& events) override {
        feed_.poll(now, events);
    }

  private:
    follow::StationFeed feed_;
};

// The newest station the thread heard of and the program has not yet taken.
struct Pending {
    std::mutex mutex;
    std::optional<follow::Station> station;
};

struct Following {
    // The ways out that pass by quit (the terminal gone, the replay out of keys) end it too.
    ~Following() { stop(); }

    void stop() {
        if (thread.joinable()) {
            const char byte = 1;
            if (::write(stop_write.get(), &byte, 1) < 0) {
                // The pipe holds a byte already.
            }
            thread.join();
        }
    }

    bool on = false;
    std::string label;
    std::string farewell;
    Pending pending;
    UniqueFd stop_read;
    UniqueFd stop_write;
    std::thread thread;
};

// Made at the first call, after the screens it reports to, so it is gone before them.
Following& following() {
    static Following instance;
    return instance;
}

std::string station_text(const std::string& label, const char* call) {
    return "following " + label + ": " + call;
}

void follow_source(FollowSource& source, int stop_fd, const std::string& label) {
    Following& f = following();
    std::vector<follow::FeedEvent> events;
    for (;;) {
        const Clock::time_point due = source.next_due();
        int timeout_ms = -1;
        if (due != Clock::time_point::max()) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
            timeout_ms = static_cast<int>(std::clamp<long long>(left, 0, 60000));
        }
        std::array<pollfd, 2> fds{{source.wait_on(), {stop_fd, POLLIN, 0}}};
        fds[0].revents = 0;
        if (::poll(fds.data(), fds.size(), timeout_ms) < 0 && errno != EINTR) {
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            return;
        }
        events.clear();
        source.poll(Clock::now(), events);
        for (const follow::FeedEvent& event : events) {
            switch (event.kind) {
                case follow::FeedEventKind::settled:
                    if (event.followed) {
                        {
                            std::lock_guard lock(f.pending.mutex);
                            f.pending.station = event.station;
                        }
                        // Posting wakes the waiting screen, which then takes the station.
                        show_status(station_text(label, event.station.call.data()));
                    }
                    break;
                case follow::FeedEventKind::connection_lost:
                case follow::FeedEventKind::login_refused:
                    show_status("following " + label + ": " + event.text);
                    break;
                default:
                    break;
            }
        }
    }
}

bool station_pending() {
    Following& f = following();
    std::lock_guard lock(f.pending.mutex);
    return f.pending.station.has_value();
}

std::optional<follow::Station> take_station() {
    Following& f = following();
    std::lock_guard lock(f.pending.mutex);
    return std::exchange(f.pending.station, std::nullopt);
}

// The menu's callsign search for the station's call; input and fkey are left as they were
// when it finds nothing.
bool search_station(const follow::Station& station) {
    const auto kept_input = input;
    const std::int16_t kept_fkey = fkey;
    input.fill('\0');
    std::copy_n(station.call.begin(), std::min(station.call.size(), input.size() - 1),
                input.begin());
    fkey = 0;
    const std::int16_t found = callsign_record();
    if (found < 0) {
        input = kept_input;
        fkey = kept_fkey;
        platform::set_title_status(
            platform::TitlePart::follower,
            station_text(following().label, station.call.data()) + " not in database");
        return false;
    }
    selected = found;
    return true;
}

}  // namespace

void following_start(std::string home_call) {
    const char* word = std::getenv("TALVOREN_FOLLOW");
    if (word == nullptr || *word == '\0') {
        return;
    }
    follow::FeedOptions options{};
    options.call = std::move(home_call);
    std::string error;
    auto feed = follow::StationFeed::open(word, options, &error);
    if (!feed) {
        following().farewell = "following: off, TALVOREN_FOLLOW " + error;
        platform::set_title_status(platform::TitlePart::follower, "following: off (" + error + ")");
        return;
    }
    following_start(std::make_unique<FeedSource>(std::move(*feed)));
}

void following_start(std::unique_ptr<FollowSource> source) {
    Following& f = following();
    f.stop();
    std::array<int, 2> fds{};
    if (::pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        f.farewell = "following: off, no pipe for its thread";
        platform::set_title_status(platform::TitlePart::follower, "following: off");
        return;
    }
    f.stop_read.reset(fds[0]);
    f.stop_write.reset(fds[1]);
    f.label = source->label();
    f.on = true;
    {
        std::lock_guard lock(f.pending.mutex);
        f.pending.station.reset();
    }
    platform::set_title_status(platform::TitlePart::follower, "following " + f.label);
    f.thread = std::thread([source = std::move(source), stop_fd = f.stop_read.get(),
                            label = f.label] { follow_source(*source, stop_fd, label); });
}

int following_getch() {
    if (!following().on) {
        return platform::getch();
    }
    for (;;) {
        const int key = platform::getch_unless(station_pending);
        if (key >= 0) {
            return key;
        }
        if (const std::optional<follow::Station> station = take_station();
            station && search_station(*station)) {
            return kFollowedStation;
        }
    }
}

std::string following_stop() {
    Following& f = following();
    f.stop();
    f.on = false;
    return f.farewell;
}
