// WSJT-X's datagrams as the follower reads them, then the station being worked: the input
// cut before each magic into datagrams (a single one, as the seeds are, or a session), each
// parsed and fed to the tracker 400 ms after the last, with ticks between, and the last
// one repeated after the silence.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <span>
#include <vector>

#include "db/cty.h"
#include "follow/datagram.h"
#include "follow/tracker.h"
#include "geo/locator.h"
#include "text_input.h"

namespace {

using follow::TextState;

template <std::size_t N>
void check_text(const follow::Text<N>& t) {
    check(terminated(t.text));
    check(t.state == TextState::value || t.text[0] == '\0');
}

void check_datagram(const follow::Datagram& d, follow::Fault fault) {
    check((d.kind == follow::Kind::bad) == (fault != follow::Fault::none));
    check_text(d.id);
    check_text(d.version);
    check_text(d.revision);
    check_text(d.mode);
    check_text(d.dx_call);
    check_text(d.dx_grid);
    check_text(d.de_call);
    check_text(d.de_grid);
    if (d.kind == follow::Kind::bad) {
        check(d.id.state == TextState::missing);
    }
}

void check_events(const std::vector<follow::Event>& events, std::size_t from) {
    for (std::size_t i = from; i < events.size(); ++i) {
        const follow::Event& e = events[i];
        check(terminated(e.id) && terminated(e.station.call) && terminated(e.station.grid));
        const bool placed =
            e.kind == follow::EventKind::settled || e.kind == follow::EventKind::refined;
        if (placed) {
            check(callsign_shaped(e.station.call.data()));
        }
        check(e.station.grid[0] == '\0' || locator_centre(e.station.grid.data()));
        check(e.kind != follow::EventKind::refined || e.station.grid[0] != '\0');
    }
}

// The input's datagrams: a new one begins at each magic after the first byte.
std::vector<std::span<const std::uint8_t>> datagrams(std::span<const std::uint8_t> input) {
    constexpr std::uint8_t kMagic[] = {0xad, 0xbc, 0xcb, 0xda};
    std::vector<std::span<const std::uint8_t>> parts;
    std::size_t start = 0;
    for (std::size_t at = 1; at + 4 <= input.size(); ++at) {
        if (std::memcmp(input.data() + at, kMagic, 4) == 0) {
            parts.push_back(input.subspan(start, at - start));
            start = at;
        }
    }
    parts.push_back(input.subspan(start));
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace std::chrono_literals;
    follow::Tracker tracker = follow::make_tracker();
    std::vector<follow::Event> events;
    auto now = follow::Clock::time_point{} + 1h;
    follow::Datagram last{};
    for (const auto part : datagrams({data, size})) {
        follow::Fault fault = follow::Fault::none;
        const follow::Datagram d = follow::parse_datagram(part, &fault);
        check_datagram(d, fault);
        const std::size_t before = events.size();
        follow::feed(tracker, d, now, events);
        check(events.size() - before <= 4);
        follow::tick(tracker, now + 200ms, events);
        check_events(events, before);
        now += 400ms;
        last = d;
    }
    // Settled, then silent, then back.
    const std::size_t before = events.size();
    follow::tick(tracker, now + 2s, events);
    follow::tick(tracker, now + 60s, events);
    follow::feed(tracker, last, now + 61s, events);
    follow::tick(tracker, now + 63s, events);
    check_events(events, before);
    check(follow::next_due(tracker) > now + 63s);
    const auto in_use = std::count_if(tracker.instances.begin(), tracker.instances.end(),
                                      [](const follow::Instance& in) { return in.in_use; });
    check(in_use <= static_cast<long>(follow::kMaxInstances));
    return 0;
}
