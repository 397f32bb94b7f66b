#include "qrb/follow_mode.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/host/file_handle.h"
#include "qrb/line_writer.h"
#include "rotator/link.h"
#include "rotator/module_device.h"
#include "rotator/setting.h"

namespace {

using follow::FeedEvent;
using follow::FeedEventKind;

// Leaving waits this long for the rotator to be closed and for the lines still waiting.
constexpr std::chrono::milliseconds kCloseWait{500};
constexpr std::chrono::milliseconds kOutputWait{2000};
// The loop wakes at least this often.
constexpr std::chrono::milliseconds kLongestWait{1000};

std::string utc_text(std::time_t utc) {
    std::tm parts{};
    gmtime_r(&utc, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

follow::FeedOptions feed_options(const QrbOptions& options, const Station& home) {
    follow::FeedOptions feed;
    const auto ms = [](double s) { return std::chrono::milliseconds(std::llround(s * 1000.0)); };
    if (options.settle_s) {
        feed.timing.settle = ms(*options.settle_s);
    }
    if (options.silence_s) {
        feed.timing.silence = ms(*options.silence_s);
    }
    feed.call = options.call ? *options.call : home.callsign;
    for (const std::string& name : options.bands) {
        feed.bands.set(*cluster::band_named(name));
    }
    return feed;
}

// The rotator of TALVOREN_ROTATOR, its statuses told on standard error as they change.
class Rotator {
  public:
    static std::unique_ptr<Rotator> open(LineWriter& writer, std::string* error) {
        const char* setting = std::getenv("TALVOREN_ROTATOR");
        rotator::ParsedSetting parsed = rotator::parse_setting(setting != nullptr ? setting : "");
        if (!parsed.error.empty()) {
            *error = "TALVOREN_ROTATOR " + parsed.error;
            return nullptr;
        }
        if (!parsed.device) {
            *error = "TALVOREN_ROTATOR names no rotator";
            return nullptr;
        }
        const rotator::ParsedAntenna antenna = rotator::antenna_setting();
        if (!antenna.error.empty()) {
            *error = antenna.error;
            return nullptr;
        }
        return std::make_unique<Rotator>(std::move(*parsed.device), antenna, writer);
    }

    Rotator(rotator::DeviceSetting device, const rotator::ParsedAntenna& antenna,
            LineWriter& writer)
        : link_(
              std::move(device),
              [](std::string* error) { return rotator::load_module_device({}, error); },
              [this, &writer](const std::string& status) {
                  std::lock_guard lock(mutex_);
                  if (status != shown_) {
                      shown_ = status;
                      writer.err("talvoren-qrb: " + status);
                  }
              },
              rotator::Timing{}, antenna.antenna) {}

    void point(double bearing_deg) { link_.point(bearing_deg); }
    void close() { link_.stop(kCloseWait); }

  private:
    std::mutex mutex_;
    std::string shown_;  // the last status told
    rotator::Link link_;
};

// SIGINT and SIGTERM as a descriptor the loop waits on beside the source; blocked in every
// thread started after this.
void stop_signals(UniqueFd& fd) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A reader gone is a write that fails, not the end of the process: the rotator is closed.
    ::signal(SIGPIPE, SIG_IGN);
    fd.reset(::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
}

int wait_ms(follow::Clock::time_point due) {
    const auto now = follow::Clock::now();
    if (due <= now) {
        return 0;
    }
    const auto left = std::min<follow::Clock::duration>(due - now, kLongestWait);
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

}  // namespace

std::optional<std::string> station_line(const FeedEvent& event, follow::FeedKind kind,
                                        const std::string& from, std::time_t utc,
                                        const FollowContext& context, Paths* paths,
                                        std::string* reason) {
    const std::string call = event.station.call.data();
    const std::string grid = event.station.grid.data();
    std::optional<Station> target;
    if (!grid.empty()) {
        target = resolve_target(grid, *context.sources, reason);
    }
    if (!target) {
        target = resolve_target(call, *context.sources, reason);
    }
    if (!target) {
        *reason = "'" + call + "': " + with_location_folders(*reason, *context.files);
        return std::nullopt;
    }
    *paths = paths_between(*context.home, *target);
    const bool by_grid = target->text != call;
    if (context.json) {
        const std::string object =
            json_line(*context.home, *target, *paths, context.unit, context.home_files, utc);
        return "{\"time\":" + json_string(utc_text(utc)) +
               ",\"source\":" + json_string(follow::feed_kind_name(kind)) +
               ",\"id\":" + json_string(event.id.data()) + ",\"call\":" + json_string(call) +
               ",\"grid\":" + (grid.empty() ? std::string("null") : json_string(grid)) + "," +
               object.substr(1);
    }
    return utc_text(utc) + " [" + from + "] " + (by_grid ? call + " " : "") +
           text_line(*target, *paths, context.unit) +
           (context.zones ? zones_text(*target, utc) : "");
}

int run_follow(const QrbOptions& options, const FollowContext& context) {
    UniqueFd signals;
    stop_signals(signals);
    LineWriter writer(STDOUT_FILENO, STDERR_FILENO);
    std::string error;
    std::unique_ptr<Rotator> rotator;
    if (options.turn != TurnPath::none) {
        rotator = Rotator::open(writer, &error);
        if (!rotator) {
            writer.err("talvoren-qrb: --turn: " + error);
            writer.finish(kOutputWait);
            return 1;
        }
    }
    auto feed =
        follow::StationFeed::open(*options.follow, feed_options(options, *context.home), &error);
    if (!feed) {
        writer.err("talvoren-qrb: --follow " + *options.follow + ": " + error);
        if (rotator) {
            rotator->close();
        }
        writer.finish(kOutputWait);
        return 1;
    }
    writer.err("talvoren-qrb: following " + feed->label() + " (" + *options.follow +
               "); Ctrl+C ends");
    int status = 0;
    std::vector<FeedEvent> events;
    for (;;) {
        pollfd waiting[] = {feed->wait_on(), {signals.get(), POLLIN, 0}};
        ::poll(waiting, 2, wait_ms(feed->next_due()));
        if (waiting[1].revents != 0) {
            break;
        }
        events.clear();
        feed->poll(follow::Clock::now(), events);
        bool refused = false;
        for (const FeedEvent& e : events) {
            const std::string from =
                feed->kind() == follow::FeedKind::wsjtx ? feed->label_of(e) + ": " : "";
            if (e.kind != FeedEventKind::settled && e.kind != FeedEventKind::refined) {
                writer.err("talvoren-qrb: " + from + e.text);
                refused = refused || e.kind == FeedEventKind::login_refused;
                continue;
            }
            Paths p{};
            std::string reason;
            const auto line = station_line(e, feed->kind(), feed->label_of(e), std::time(nullptr),
                                           context, &p, &reason);
            if (!line) {
                writer.err("talvoren-qrb: " + feed->label_of(e) + ": " + reason);
                continue;
            }
            writer.out(*line);
            const Path& aim = options.turn == TurnPath::long_path ? p.long_path : p.short_path;
            if (rotator && e.followed && aim.has_bearing) {
                rotator->point(aim.bearing_deg);
            }
        }
        if (refused || writer.failed()) {
            status = 1;
            break;
        }
    }
    if (rotator) {
        rotator->close();
    }
    if (!writer.finish(kOutputWait) && writer.failed()) {
        status = 1;
    }
    return status;
}
