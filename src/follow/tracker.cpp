#include "follow/tracker.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "db/cty.h"
#include "geo/locator.h"

namespace follow {

namespace {

template <std::size_t N>
void copy_upper(std::array<char, N>& field, std::string_view text) {
    field.fill('\0');
    const std::size_t size = std::min(text.size(), N - 1);
    std::transform(
        text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size), field.begin(),
        [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
}

template <std::size_t N>
bool same(const std::array<char, N>& a, const std::array<char, N>& b) {
    return std::strcmp(a.data(), b.data()) == 0;
}

// The grid of a station: a locator, or none.
std::array<char, kGridBytes> grid_of(const Text<kGridBytes>& grid) {
    std::array<char, kGridBytes> result{};
    if (grid.has_value() && locator_centre(grid.view())) {
        copy_upper(result, grid.view());
    }
    return result;
}

// Whether settling the pending station would say anything: a new call, or a grid for the
// same one. A grid that went away leaves the station as it was.
bool news(const Instance& in) {
    return !same(in.pending.call, in.settled.call) ||
           (in.pending.grid[0] != '\0' && !same(in.pending.grid, in.settled.grid));
}

bool settles(const Instance& in) {
    return in.in_use && in.shaped && news(in);
}

Event event_of(EventKind kind, const std::array<char, kIdBytes>& id) {
    Event e{};
    e.kind = kind;
    e.id = id;
    return e;
}

void settle(Tracker& t, std::size_t index, std::vector<Event>& events) {
    Instance& in = t.instances[index];
    const bool same_call = same(in.pending.call, in.settled.call);
    in.settled = in.pending;
    if (!same_call) {
        t.followed = static_cast<int>(index);
    }
    Event e = event_of(same_call ? EventKind::refined : EventKind::settled, in.id);
    e.station = in.settled;
    e.followed = t.followed == static_cast<int>(index);
    events.push_back(e);
}

void fall_silent(Tracker& t, std::size_t index, std::vector<Event>& events) {
    Instance& in = t.instances[index];
    in.silent = true;
    events.push_back(event_of(EventKind::silent, in.id));
}

struct Due {
    Clock::time_point at;
    std::size_t index;
    bool silence;
};

// What falls due for one instance by `now`: at most a settle and a silence.
std::size_t due_of(const Tracker& t, std::size_t index, Clock::time_point now, Due* due) {
    const Instance& in = t.instances[index];
    std::size_t count = 0;
    if (settles(in) && in.since + t.timing.settle <= now) {
        due[count++] = {in.since + t.timing.settle, index, false};
    }
    if (in.in_use && !in.silent && in.heard + t.timing.silence <= now) {
        due[count++] = {in.heard + t.timing.silence, index, true};
    }
    return count;
}

// Reports what fell due, in the order it did.
void apply(Tracker& t, Due* first, std::size_t count, std::vector<Event>& events) {
    std::stable_sort(first, first + count, [](const Due& a, const Due& b) { return a.at < b.at; });
    for (std::size_t i = 0; i < count; ++i) {
        if (first[i].silence) {
            fall_silent(t, first[i].index, events);
        } else {
            settle(t, first[i].index, events);
        }
    }
}

int find(const Tracker& t, std::string_view id) {
    for (std::size_t i = 0; i < t.instances.size(); ++i) {
        if (t.instances[i].in_use && id == t.instances[i].id.data()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A free place, else the one silent longest; -1 when every instance is alive.
int place_for_new(const Tracker& t) {
    int best = -1;
    for (std::size_t i = 0; i < t.instances.size(); ++i) {
        const Instance& in = t.instances[i];
        if (!in.in_use) {
            return static_cast<int>(i);
        }
        if (in.silent &&
            (best < 0 || in.heard < t.instances[static_cast<std::size_t>(best)].heard)) {
            best = static_cast<int>(i);
        }
    }
    return best;
}

void forget(Tracker& t, std::size_t index) {
    t.instances[index] = Instance{};
    if (t.followed == static_cast<int>(index)) {
        t.followed = -1;
    }
}

void take_status(Instance& in, const Datagram& d, Clock::time_point now) {
    if (d.dx_call.state == TextState::missing) {
        return;  // a Status that ends before its DX call says nothing of it
    }
    Station s{};
    if (d.dx_call.has_value()) {
        copy_upper(s.call, d.dx_call.view());
    }
    s.grid = grid_of(d.dx_grid);
    if (!same(s.call, in.pending.call) || !same(s.grid, in.pending.grid)) {
        in.pending = s;
        in.shaped = callsign_shaped(s.call.data());
        in.since = now;
    }
}

}  // namespace

Tracker make_tracker(Timing timing) {
    Tracker t{};
    t.timing = timing;
    t.followed = -1;
    return t;
}

void feed(Tracker& t, const Datagram& d, Clock::time_point now, std::vector<Event>& events) {
    if (d.kind == Kind::bad || !d.id.has_value()) {
        return;
    }
    int index = find(t, d.id.view());
    if (index < 0) {
        if (d.kind == Kind::close) {
            events.push_back(event_of(EventKind::closed, d.id.text));
            return;
        }
        index = place_for_new(t);
        if (index < 0) {
            ++t.untracked;
            return;
        }
        forget(t, static_cast<std::size_t>(index));
        Instance& fresh = t.instances[static_cast<std::size_t>(index)];
        fresh.in_use = true;
        fresh.id = d.id.text;
        fresh.heard = now;
    }
    const auto at = static_cast<std::size_t>(index);
    std::array<Due, 2> due{};
    apply(t, due.data(), due_of(t, at, now, due.data()), events);
    Instance& in = t.instances[at];
    if (in.silent) {
        in.silent = false;
        events.push_back(event_of(EventKind::back, in.id));
    }
    in.heard = now;
    switch (d.kind) {
        case Kind::status:
            take_status(in, d, now);
            break;
        case Kind::qso_logged: {
            Event e = event_of(EventKind::logged, in.id);
            if (d.dx_call.has_value()) {
                copy_upper(e.station.call, d.dx_call.view());
            }
            e.station.grid = grid_of(d.dx_grid);
            events.push_back(e);
            break;
        }
        case Kind::close:
            events.push_back(event_of(EventKind::closed, in.id));
            forget(t, at);
            break;
        default:
            break;
    }
}

void tick(Tracker& t, Clock::time_point now, std::vector<Event>& events) {
    std::array<Due, 2 * kMaxInstances> due{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < t.instances.size(); ++i) {
        count += due_of(t, i, now, due.data() + count);
    }
    apply(t, due.data(), count, events);
}

Clock::time_point next_due(const Tracker& t) {
    Clock::time_point next = Clock::time_point::max();
    for (const Instance& in : t.instances) {
        if (settles(in)) {
            next = std::min(next, in.since + t.timing.settle);
        }
        if (in.in_use && !in.silent) {
            next = std::min(next, in.heard + t.timing.silence);
        }
    }
    return next;
}

std::string event_text(const Event& e) {
    static constexpr std::array<const char*, 6> kWords = {"settled", "refined", "logged",
                                                          "closed",  "silent",  "back"};
    std::string text = kWords[static_cast<std::size_t>(e.kind)];
    if (e.kind == EventKind::settled || e.kind == EventKind::refined ||
        e.kind == EventKind::logged) {
        for (const char* part : {e.station.call.data(), e.station.grid.data()}) {
            if (*part != '\0') {
                text += ' ';
                text += part;
            }
        }
    }
    return text;
}

const Instance* followed(const Tracker& t) {
    return t.followed < 0 ? nullptr : &t.instances[static_cast<std::size_t>(t.followed)];
}

}  // namespace follow
