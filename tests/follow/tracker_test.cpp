// The station being worked, with time given by the test: calls typed a letter at a time,
// grids that come later, repeats, several instances, silence, Close, QSOLogged; and the
// sessions WSJT-X and JTDX really sent, at the times they came.
#include "follow/tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "follow/captured.h"

namespace {

using namespace std::chrono_literals;
using follow::Clock;
using follow::Datagram;
using follow::Event;
using follow::EventKind;
using follow::Kind;
using follow::TextState;

Clock::time_point at(std::chrono::milliseconds ms) {
    return Clock::time_point{} + 1h + ms;  // away from the clock's zero
}

template <std::size_t N>
void set_text(follow::Text<N>& field, const char* text) {
    field = {};
    if (text == nullptr) {
        field.state = TextState::null;
        return;
    }
    field.state = TextState::value;
    std::snprintf(field.text.data(), N, "%s", text);
}

Datagram message(Kind kind, const char* id) {
    Datagram d{};
    d.kind = kind;
    set_text(d.id, id);
    return d;
}

// A Status of `id` with DX call and grid (nullptr: null).
Datagram status(const char* id, const char* call, const char* grid = nullptr) {
    Datagram d = message(Kind::status, id);
    set_text(d.dx_call, call);
    set_text(d.dx_grid, grid);
    return d;
}

// The events as lines: "WSJT-X settled JA1ABC PM95 followed".
std::vector<std::string> lines(const std::vector<Event>& events) {
    std::vector<std::string> out;
    for (const Event& e : events) {
        std::string line = std::string(e.id.data()) + " " + follow::event_text(e);
        if (e.followed) {
            line += " followed";
        }
        out.push_back(line);
    }
    return out;
}

using Lines = std::vector<std::string>;

// Feeds (time, datagram) pairs and ticks every 10 ms in between and 5 s past the last;
// returns every event as a line.
struct Step {
    std::chrono::milliseconds at;
    Datagram datagram;
};

Lines run(const std::vector<Step>& steps, follow::Timing timing = {}) {
    follow::Tracker t = follow::make_tracker(timing);
    std::vector<Event> events;
    std::chrono::milliseconds now{0};
    for (const Step& s : steps) {
        for (; now < s.at; now += 10ms) {
            follow::tick(t, at(now), events);
        }
        now = s.at;
        follow::feed(t, s.datagram, at(now), events);
    }
    for (const auto end = now + 5s; now <= end; now += 10ms) {
        follow::tick(t, at(now), events);
    }
    return lines(events);
}

TEST(Tracker, ACallTypedALetterAt150MsGivesOneStation) {
    std::vector<Step> steps;
    const char* typed[] = {"J", "JA", "JA1", "JA1A", "JA1AB", "JA1ABC"};
    for (int i = 0; i < 6; ++i) {
        steps.push_back({std::chrono::milliseconds(150 * i), status("WSJT-X", typed[i])});
    }
    EXPECT_EQ(run(steps), (Lines{"WSJT-X settled JA1ABC followed"}));
}

TEST(Tracker, ACallSettlesAtTheSettleTimeAndNotBefore) {
    follow::Tracker t = follow::make_tracker();
    std::vector<Event> events;
    follow::feed(t, status("WSJT-X", "JA1ABC"), at(0ms), events);
    EXPECT_EQ(follow::next_due(t), at(1500ms));
    follow::tick(t, at(1499ms), events);
    EXPECT_TRUE(events.empty());
    follow::tick(t, at(1500ms), events);
    EXPECT_EQ(lines(events), (Lines{"WSJT-X settled JA1ABC followed"}));
    ASSERT_NE(follow::followed(t), nullptr);
    EXPECT_STREQ(follow::followed(t)->settled.call.data(), "JA1ABC");
    // Nothing due but the silence now.
    EXPECT_EQ(follow::next_due(t), at(45000ms));
}

TEST(Tracker, TheSettleTimeIsTheCallers) {
    follow::Timing quick;
    quick.settle = 300ms;
    // A pause of 400 ms in the typing settles the call typed so far.
    EXPECT_EQ(run({{0ms, status("WSJT-X", "JA1AB")}, {400ms, status("WSJT-X", "JA1ABC")}}, quick),
              (Lines{"WSJT-X settled JA1AB followed", "WSJT-X settled JA1ABC followed"}));
}

TEST(Tracker, RepeatsAndHeartbeatsChangeNothing) {
    std::vector<Step> steps;
    for (int s = 0; s < 120; s += 3) {
        steps.push_back({std::chrono::seconds(s), status("WSJT-X", "JA1ABC", "PM95")});
        steps.push_back({std::chrono::seconds(s) + 1ms, message(Kind::heartbeat, "WSJT-X")});
    }
    EXPECT_EQ(run(steps), (Lines{"WSJT-X settled JA1ABC PM95 followed"}));
}

TEST(Tracker, NullEmptyAndIncompleteCallsAreIgnored) {
    EXPECT_EQ(run({{0ms, status("WSJT-X", nullptr)},
                   {10ms, status("WSJT-X", "")},
                   {20ms, status("WSJT-X", "JA1")},
                   {3000ms, status("WSJT-X", "1ABC")},
                   {6000ms, status("WSJT-X", "JA1ABC/P/X/Y")}}),
              Lines{});
}

TEST(Tracker, ClearingTheFieldAndTypingTheSameCallAgainChangesNothing) {
    EXPECT_EQ(run({{0ms, status("WSJT-X", "JA1ABC")},
                   {2000ms, status("WSJT-X", "")},
                   {4000ms, status("WSJT-X", "JA1AB")},
                   {4150ms, status("WSJT-X", "JA1ABC")}}),
              (Lines{"WSJT-X settled JA1ABC followed"}));
}

TEST(Tracker, AGridThatComesLaterRefinesTheStation) {
    // As WSJT-X sends a call set by Configure: first with a null grid, the grid later.
    EXPECT_EQ(run({{0ms, status("WSJT-X", "JA1ABC")},
                   {2000ms, status("WSJT-X", "JA1ABC", "PM95")},
                   {4000ms, status("WSJT-X", "JA1ABC", "PM95")}}),
              (Lines{"WSJT-X settled JA1ABC followed", "WSJT-X refined JA1ABC PM95 followed"}));
    // Within the settle time it is one station with its grid.
    EXPECT_EQ(run({{0ms, status("WSJT-X", "JA1ABC")}, {300ms, status("WSJT-X", "JA1ABC", "pm95")}}),
              (Lines{"WSJT-X settled JA1ABC PM95 followed"}));
}

TEST(Tracker, AGridIsNeverPairedWithAnotherCall) {
    EXPECT_EQ(run({{0ms, status("WSJT-X", "JA1ABC", "PM95")},
                   {2000ms, status("WSJT-X", "W1AW")},
                   // The grid going away, or one that is no locator, leaves the station be.
                   {4000ms, status("WSJT-X", "W1AW", "FN3")},
                   {6000ms, status("WSJT-X", "W1AW", "FN31PR")},
                   {8000ms, status("WSJT-X", "W1AW")}}),
              (Lines{"WSJT-X settled JA1ABC PM95 followed", "WSJT-X settled W1AW followed",
                     "WSJT-X refined W1AW FN31PR followed"}));
}

TEST(Tracker, CallsAreTakenInUpperCase) {
    EXPECT_EQ(run({{0ms, status("JTDX", "ja1abc/p", "pm95ab")}}),
              (Lines{"JTDX settled JA1ABC/P PM95AB followed"}));
}

TEST(Tracker, AStatusEndingBeforeItsDxCallSaysNothingOfIt) {
    Datagram cut = message(Kind::status, "JTDX");  // every field missing
    EXPECT_EQ(run({{0ms, status("JTDX", "JA1AB")}, {1000ms, cut}}),
              (Lines{"JTDX settled JA1AB followed"}));
}

TEST(Tracker, InstancesAreTrackedApartAndTheLastToSettleIsFollowed) {
    EXPECT_EQ(run({{0ms, status("WSJT-X", "JA1ABC")},
                   {100ms, status("WSJT-X - B", "W1A")},
                   {2000ms, status("WSJT-X - B", "W1AW")},
                   // A's grid refines A's station, which is no longer followed.
                   {4000ms, status("WSJT-X", "JA1ABC", "PM95")},
                   // B typing the call A has is B's station.
                   {6000ms, status("WSJT-X - B", "JA1ABC")}}),
              (Lines{"WSJT-X settled JA1ABC followed", "WSJT-X - B settled W1AW followed",
                     "WSJT-X refined JA1ABC PM95", "WSJT-X - B settled JA1ABC followed"}));
}

TEST(Tracker, TwoCallsDueInOneTickAreReportedInTheOrderTheySettled) {
    follow::Tracker t = follow::make_tracker();
    std::vector<Event> events;
    // B has the first place in the table, A's call settles first.
    follow::feed(t, message(Kind::heartbeat, "B"), at(0ms), events);
    follow::feed(t, status("A", "JA1ABC"), at(10ms), events);
    follow::feed(t, status("B", "W1AW"), at(100ms), events);
    follow::tick(t, at(5000ms), events);
    EXPECT_EQ(lines(events), (Lines{"A settled JA1ABC followed", "B settled W1AW followed"}));
    EXPECT_STREQ(follow::followed(t)->id.data(), "B");
}

TEST(Tracker, ADueSettleIsReportedBeforeTheNextStatusEvenWithoutATick) {
    follow::Tracker t = follow::make_tracker();
    std::vector<Event> events;
    follow::feed(t, status("WSJT-X", "JA1ABC"), at(0ms), events);
    follow::feed(t, status("WSJT-X", "W1AW"), at(2000ms), events);
    EXPECT_EQ(lines(events), (Lines{"WSJT-X settled JA1ABC followed"}));
}

TEST(Tracker, SilenceAfterThreeMissedHeartbeatsAndBackWhenHeard) {
    follow::Tracker t = follow::make_tracker();
    std::vector<Event> events;
    follow::feed(t, message(Kind::heartbeat, "WSJT-X"), at(0ms), events);
    follow::feed(t, message(Kind::heartbeat, "WSJT-X"), at(15000ms), events);
    follow::tick(t, at(59999ms), events);
    EXPECT_TRUE(events.empty());
    follow::tick(t, at(60000ms), events);
    follow::tick(t, at(200000ms), events);
    EXPECT_EQ(lines(events), (Lines{"WSJT-X silent"}));
    EXPECT_TRUE(t.instances[0].silent);
    follow::feed(t, message(Kind::heartbeat, "WSJT-X"), at(300000ms), events);
    EXPECT_EQ(lines(events), (Lines{"WSJT-X silent", "WSJT-X back"}));
}

TEST(Tracker, ASilentInstanceKeepsItsStation) {
    follow::Timing quick;
    quick.silence = 5s;
    EXPECT_EQ(
        run({{0ms, status("WSJT-X", "JA1ABC")},
             // Killed and started again: its start-up Status has the same call.
             {20000ms, status("WSJT-X", "JA1ABC")}},
            quick),
        (Lines{"WSJT-X settled JA1ABC followed", "WSJT-X silent", "WSJT-X back", "WSJT-X silent"}));
}

TEST(Tracker, CloseIsReportedAtOnceAndTheInstanceForgotten) {
    follow::Tracker t = follow::make_tracker();
    std::vector<Event> events;
    follow::feed(t, status("WSJT-X", "JA1ABC"), at(0ms), events);
    follow::tick(t, at(2000ms), events);
    follow::feed(t, message(Kind::close, "WSJT-X"), at(3000ms), events);
    EXPECT_EQ(lines(events), (Lines{"WSJT-X settled JA1ABC followed", "WSJT-X closed"}));
    EXPECT_EQ(follow::followed(t), nullptr);
    EXPECT_EQ(follow::next_due(t), Clock::time_point::max());
    // Started again, its call is a station again; a Close of an instance never heard is said.
    follow::feed(t, status("WSJT-X", "JA1ABC"), at(4000ms), events);
    follow::tick(t, at(6000ms), events);
    follow::feed(t, message(Kind::close, "JTDX"), at(7000ms), events);
    EXPECT_EQ(lines(events), (Lines{"WSJT-X settled JA1ABC followed", "WSJT-X closed",
                                    "WSJT-X settled JA1ABC followed", "JTDX closed"}));
}

TEST(Tracker, ALoggedQsoIsReportedAndChangesNoStation) {
    Datagram logged = message(Kind::qso_logged, "WSJT-X");
    set_text(logged.dx_call, "JA1ABC");
    set_text(logged.dx_grid, "");
    EXPECT_EQ(run({{0ms, status("WSJT-X", "W1AW")}, {2000ms, logged}}),
              (Lines{"WSJT-X settled W1AW followed", "WSJT-X logged JA1ABC"}));
}

TEST(Tracker, InstancesBeyondTheTableGoUntrackedUnlessOneIsSilent) {
    follow::Tracker t = follow::make_tracker();
    std::vector<Event> events;
    for (std::size_t i = 0; i < follow::kMaxInstances; ++i) {
        const std::string id = "WSJT-X - " + std::to_string(i);
        follow::feed(t, message(Kind::heartbeat, id.c_str()), at(0ms), events);
    }
    follow::feed(t, status("JTDX", "JA1ABC"), at(1000ms), events);
    follow::tick(t, at(3000ms), events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(t.untracked, 1u);
    // Once they fall silent, a newcomer takes a place.
    follow::tick(t, at(46000ms), events);
    EXPECT_EQ(events.size(), follow::kMaxInstances);
    follow::feed(t, status("JTDX", "JA1ABC"), at(47000ms), events);
    follow::tick(t, at(49000ms), events);
    EXPECT_EQ(lines(events).back(), "JTDX settled JA1ABC followed");
}

TEST(Tracker, DatagramsWithoutAUsableIdChangeNothing) {
    Datagram unfit = status("WSJT-X", "JA1ABC");
    unfit.id.state = TextState::unfit;
    Datagram null_id = status(nullptr, "JA1ABC");
    Datagram bad = status("WSJT-X", "JA1ABC");
    bad.kind = Kind::bad;
    EXPECT_EQ(run({{0ms, unfit}, {10ms, null_id}, {20ms, bad}}), Lines{});
}

// The sessions as captured, each datagram fed at the time it came.
Lines run_session(const char* name) {
    std::vector<Step> steps;
    for (const auto& arrival : testing_support::captured_session(name)) {
        steps.push_back(
            {std::chrono::milliseconds(arrival.at_ms), follow::parse_datagram(arrival.datagram)});
    }
    return run(steps);
}

TEST(Tracker, TheCapturedWsjtxSession) {
    // Start-up burst; Configure JA1ABC, then PM95; W1AW by Configure a letter at a time;
    // JA1ABC typed into DX Call; Log QSO; a server heartbeat and Replay; Close.
    EXPECT_EQ(run_session("wsjtx-session.rec"),
              (Lines{"WSJT-X settled JA1ABC followed", "WSJT-X refined JA1ABC PM95 followed",
                     "WSJT-X settled W1AW followed", "WSJT-X settled JA1ABC followed",
                     "WSJT-X logged JA1ABC", "WSJT-X closed"}));
}

TEST(Tracker, TheCapturedJtdxSession) {
    // Start-up burst; JA1ABC typed into DX Call, PM95 into DX Grid; Log QSO; Replay.
    EXPECT_EQ(run_session("jtdx-session.rec"),
              (Lines{"JTDX settled JA1ABC followed", "JTDX refined JA1ABC PM95 followed",
                     "JTDX logged JA1ABC PM95"}));
}

}  // namespace
