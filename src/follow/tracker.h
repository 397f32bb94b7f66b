// Which station the operator is working, from the datagrams of one or more WSJT-X or JTDX
// instances: a pure state machine, fed each datagram with the time it came and ticked with
// the time now, that says what happened as a short list of events.
//
// A DX call counts once it has stood unchanged for the settle time and has the shape of a
// complete callsign (the rule of the menu's full-callsign search), so that the burst of
// Status messages at start-up and the one per keystroke in the DX Call field give one
// station. Its grid is the DX grid of the same Status, when that is a locator; a grid that
// comes later for the same call refines it, and a grid is never paired with another call.
// The same call and grid again change nothing. Each instance (its id) is tracked apart; the
// one whose call settled last is followed. QSOLogged and Close are reported at once; an
// instance heard from for no `silence` is reported silent, and back when it is heard again.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "follow/datagram.h"

namespace follow {

using Clock = std::chrono::steady_clock;

struct Timing {
    std::chrono::milliseconds settle{1500};
    std::chrono::milliseconds silence{45000};  // three missed heartbeats
};

// More instances than anyone runs at once; a newcomer beyond them takes the place of a
// silent one, or goes untracked.
inline constexpr std::size_t kMaxInstances = 8;

struct Station {
    std::array<char, kCallBytes> call;  // upper case; empty for none
    std::array<char, kGridBytes> grid;  // upper case; empty for none
};

enum class EventKind : std::uint8_t {
    settled,  // a new station: call and, when it came with one, grid
    refined,  // the grid of the station's call came, or changed
    logged,   // a QSO with call (grid when the log gave one) was logged; nothing turns
    closed,   // the instance ended
    silent,   // nothing heard for `silence`
    back,     // heard again after silence
};

struct Event {
    EventKind kind;
    std::array<char, kIdBytes> id;
    Station station;  // settled, refined, logged
    bool followed;    // settled and refined: the station of the instance now followed
};

struct Instance {
    bool in_use;
    bool silent;
    std::array<char, kIdBytes> id;
    Clock::time_point heard;  // the last datagram
    Station pending;          // the DX call and grid of the last Status
    bool shaped;              // pending.call has the shape of a complete callsign
    Clock::time_point since;  // when pending last changed
    Station settled;          // the last station reported; call empty before the first
};

struct Tracker {
    Timing timing;
    std::array<Instance, kMaxInstances> instances;
    int followed;             // index into instances; -1 for none
    std::uint64_t untracked;  // datagrams of instances beyond kMaxInstances
};

Tracker make_tracker(Timing timing = {});

// Takes one datagram that came at `now` (not before any earlier one or tick), and appends
// what it changed to `events`: for its instance, a settle or silence already due before
// it, then back, logged or closed. Bad datagrams and those with no usable id change nothing.
void feed(Tracker& tracker, const Datagram& datagram, Clock::time_point now,
          std::vector<Event>& events);

// Appends the settles and silences due by `now`, in the order they fell due.
void tick(Tracker& tracker, Clock::time_point now, std::vector<Event>& events);

// The earliest time a tick can report something; Clock::time_point::max() for never.
Clock::time_point next_due(const Tracker& tracker);

// What an event says, for a log line: "settled JA1ABC PM95", "refined JA1ABC PM95",
// "logged JA1ABC", "closed", "silent", "back".
std::string event_text(const Event& event);

// The instance followed, or nullptr.
const Instance* followed(const Tracker& tracker);

}  // namespace follow
