// Following the station WSJT-X, JTDX or a DX cluster names, as TALVOREN_FOLLOW says: a thread
// of its own listens and keeps the newest station; the menu and the result screens, while
// they wait for a key, show it as if its call had been typed on the menu. Unset, none of
// this does anything and no socket is opened.
#pragma once

#include <poll.h>

#include <memory>
#include <string>
#include <vector>

#include "follow/station_feed.h"

// What following_getch gives for a followed station instead of a key.
inline constexpr int kFollowedStation = -1;

// Set by a result screen that a followed station ended: the next menu returns that
// station's search at once.
extern bool followed_station_due;

// What the thread follows: the feed the setting names, or a test's.
class FollowSource {
  public:
    virtual ~FollowSource() = default;
    // For the title: "WSJT-X", "cluster HOST:PORT".
    virtual std::string label() const = 0;
    virtual pollfd wait_on() const = 0;
    virtual follow::Clock::time_point next_due() const = 0;
    virtual void poll(follow::Clock::time_point now, std::vector<follow::FeedEvent>& events) = 0;
};

// Reads TALVOREN_FOLLOW and, when it names a source, follows it; home_call logs in to a
// cluster. A wrong value or a port already taken leaves following off, said in the title
// and in the farewell.
void following_start(std::string home_call);
// Follows `source` (the tests' way in).
void following_start(std::unique_ptr<FollowSource> source);

// getch for the menu and the result screens. While following, a followed station ends the
// wait when the menu's callsign search finds it: input, fkey and selected are then that
// search's, and the result is kFollowedStation. One it would not find is told in the title
// and the wait goes on. A key pressed before a station comes is given first.
int following_getch();

// Ends the thread; the farewell's line when following was asked for but is off, else empty.
std::string following_stop();
